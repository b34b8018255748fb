/*
 * Finds the API number in an operating-system description with a regular expression and grades it
 * against the target level; a missing number travels as an empty optional and is graded Unknown.
 */
#include "bodytracking/records/AndroidUtils.h"

#include <regex>
#include <string>

namespace Lumo {

std::optional<int> AndroidUtils::DeviceAPILevel(std::string_view operatingSystem) {
    static const std::regex pattern("API-[0-9]+ ");
    std::match_results<std::string_view::const_iterator> match;
    // The first match decides. The pattern needs the closing space, so "API-29" at the very end of
    // the text finds nothing.
    if (!std::regex_search(operatingSystem.begin(), operatingSystem.end(), match, pattern)) return std::nullopt;
    std::string digits;
    // The match still holds the prefix and the space; "API-29 " is reduced to "29".
    for (char c : std::string_view(&*match[0].first, static_cast<size_t>(match[0].length()))) {
        if (c >= '0' && c <= '9') digits += c;
    }
    // Nine digits at most fit an int; a longer run is no level.
    if (digits.empty() || digits.size() > 9) return std::nullopt;
    const int level = std::stoi(digits);
    if (level <= 0) return std::nullopt;
    return level;
}

AndroidUtils::APILevelCompatibility AndroidUtils::GetAPILevelCompatibility(std::optional<int> level) {
    if (!level) return APILevelCompatibility::Unknown;
    return *level < targetAPILevel ? APILevelCompatibility::Warn : APILevelCompatibility::Pass;
}

}  // namespace Lumo
