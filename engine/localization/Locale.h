#pragma once

#include <string>
#include <string_view>

namespace engine {

// A language of the localisation system, named by its identifier code ("en", "zh-Hans").
// A value: two locales are equal when their codes are. A default locale has no code and is invalid.
class Locale {
public:
    Locale() = default;

    // A new locale made from a code. Known codes get their display name; any other code is its
    // own display name.
    static Locale CreateLocale(std::string_view code);

    const std::string& Code() const { return code_; }
    // English name of the language, e.g. "Chinese (Simplified)".
    const std::string& DisplayName() const { return displayName_; }
    // The culture the code names; here the code itself.
    const std::string& CultureName() const { return code_; }
    bool IsValid() const { return !code_.empty(); }

    // The text form used in log lines: "English (en)".
    std::string ToString() const;

    bool operator==(const Locale& other) const { return code_ == other.code_; }

private:
    std::string code_;
    std::string displayName_;
};

}  // namespace engine
