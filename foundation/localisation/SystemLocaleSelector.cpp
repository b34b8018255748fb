/*
 * Reads the language variables through a replaceable reader, reduces the deciding value to a
 * locale code and looks for an exact match among the available locales.
 */
#include "foundation/localisation/SystemLocaleSelector.h"

#include <cstdlib>

SystemLocaleSelector::SystemLocaleSelector(EnvironmentReader environment) : environment_(std::move(environment)) {
    if (!environment_) {
        environment_ = [](const std::string& name) -> std::optional<std::string> {
            const char* value = std::getenv(name.c_str());
            if (!value) return std::nullopt;
            return std::string(value);
        };
    }
}

std::string SystemLocaleSelector::ToLocaleCode(const std::string& posixName) {
    // Cuts the encoding and modifier: "zh_TW.UTF-8" becomes "zh_TW", while a name with neither is
    // kept whole.
    std::string name = posixName.substr(0, posixName.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX") return "";
    for (char& c : name) {
        // One separator lets "zh-Hant" split into language and region just as "zh_TW" does.
        if (c == '-') c = '_';
    }
    std::string language = name.substr(0, name.find('_'));
    std::string region = name.find('_') == std::string::npos ? "" : name.substr(name.find('_') + 1);
    if (language == "zh") {
        if (region == "TW" || region == "HK" || region == "MO" || region == "Hant") return "zh-Hant";
        return "zh-Hans";
    }
    return language;
}

std::optional<engine::Locale> SystemLocaleSelector::GetStartupLocale(const std::vector<engine::Locale>& availableLocales) {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        std::optional<std::string> value = environment_(variable);
        if (!value || value->empty()) continue;
        std::string code = ToLocaleCode(*value);
        for (const auto& locale : availableLocales) {
            if (!code.empty() && locale.Code() == code) return locale;
        }
        // The first variable with a value decides alone: LC_ALL "de_DE" with LANG "ja_JP" gives
        // none when German is unavailable, not Japanese.
        return std::nullopt;
    }
    return std::nullopt;
}
