#pragma once

#include "engine/localization/IStartupLocaleSelector.h"

#include <functional>
#include <optional>
#include <string>

// The device's language: the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty
// ("ja_JP.UTF-8"), mapped to an available locale: "zh_CN"/"zh_SG"/"zh-Hans" to "zh-Hans",
// "zh_TW"/"zh_HK"/"zh_MO"/"zh-Hant" to "zh-Hant", else the language part ("ja"). None when the
// language is not available or is "C"/"POSIX".
class SystemLocaleSelector : public engine::IStartupLocaleSelector {
public:
    using EnvironmentReader = std::function<std::optional<std::string>(const std::string& name)>;

    // Reads the process environment unless given another reader.
    explicit SystemLocaleSelector(EnvironmentReader environment = {});

    std::optional<engine::Locale> GetStartupLocale(const std::vector<engine::Locale>& availableLocales) override;

    // The locale code a POSIX locale name stands for; empty for "C", "POSIX" or an empty name.
    static std::string ToLocaleCode(const std::string& posixName);

private:
    EnvironmentReader environment_;
};
