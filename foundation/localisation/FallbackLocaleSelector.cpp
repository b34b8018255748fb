/*
 * Scans the available locales in order for the exact code "en"; "en-GB" does not match.
 */
#include "foundation/localisation/FallbackLocaleSelector.h"

std::optional<engine::Locale> FallbackLocaleSelector::GetStartupLocale(const std::vector<engine::Locale>& availableLocales) {
    for (const auto& locale : availableLocales) {
        if (locale.Code() == "en") return locale;
    }
    return std::nullopt;
}
