/*
 * Builds locale values from codes, looking up an English display name in a small fixed table.
 */
#include "engine/localization/Locale.h"

namespace engine {
namespace {

struct KnownLocale {
    std::string_view code;
    std::string_view displayName;
};

constexpr KnownLocale kKnownLocales[] = {
    {"en", "English"},
    {"zh-Hans", "Chinese (Simplified)"},
    {"zh-Hant", "Chinese (Traditional)"},
    {"ja", "Japanese"},
};

}  // namespace

Locale Locale::CreateLocale(std::string_view code) {
    Locale locale;
    locale.code_ = std::string(code);
    locale.displayName_ = std::string(code);
    for (const auto& known : kKnownLocales) {
        // Only the full code matches: "zh-Hans" gets its listed name, while "zh" keeps "zh" as its
        // display name.
        if (known.code == code) locale.displayName_ = std::string(known.displayName);
    }
    return locale;
}

std::string Locale::ToString() const { return displayName_ + " (" + code_ + ")"; }

}  // namespace engine
