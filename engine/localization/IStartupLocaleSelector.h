#pragma once

#include "engine/localization/Locale.h"

#include <optional>
#include <vector>

namespace engine {

// Chooses the language at start. The localisation system asks its selectors in the order they were
// added, during initialisation on the main thread, and takes the first answer; a selector that has
// no opinion returns none. A selector must not change the selected locale itself.
class IStartupLocaleSelector {
public:
    virtual ~IStartupLocaleSelector() = default;
    virtual std::optional<Locale> GetStartupLocale(const std::vector<Locale>& availableLocales) = 0;
};

}  // namespace engine
