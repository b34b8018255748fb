#pragma once

#include "engine/localization/IStartupLocaleSelector.h"

// The last start-up selector: the available locale whose code is "en", none when there is none.
class FallbackLocaleSelector : public engine::IStartupLocaleSelector {
public:
    std::optional<engine::Locale> GetStartupLocale(const std::vector<engine::Locale>& availableLocales) override;
};
