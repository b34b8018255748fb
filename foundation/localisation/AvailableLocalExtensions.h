#pragma once

#include "engine/localization/Locale.h"
#include "foundation/localisation/AvailableLocale.h"

#include <stdexcept>
#include <string>

// Raised for a value outside AvailableLocale where an operation has no answer for it.
class LocaleNotSupportedException : public std::logic_error {
public:
    explicit LocaleNotSupportedException(const std::string& message) : std::logic_error(message) {}
};

class AvailableLocalExtensions {
public:
    // The code of the value's string tables ("en", "zh-Hans", "zh-Hant", "ja"). Any other value
    // throws LocaleNotSupportedException "The locale <value> is not supported".
    static std::string ToLocaleCode(AvailableLocale value);
    // The first member, in value order, whose code is the locale's; English when none is.
    static AvailableLocale ToAvailableLocale(const engine::Locale& locale);
    // Whether the language picker of China builds lists it. Any other value throws
    // std::logic_error (an invalid operation).
    static bool IsShownInChinaBuild(AvailableLocale value);
    // The member name ("ChineseSimplified"), or the number for a value outside the enumeration.
    static std::string ToString(AvailableLocale value);
};
