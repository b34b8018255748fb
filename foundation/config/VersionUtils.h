#pragma once

#include <string_view>

// Compares dotted version texts ("1.10" after "1.9"; "1.2" equals "1.2.0").
class VersionUtils {
public:
    // 1 when version1 is later, -1 when earlier, 0 when equal. A part that is not a number counts
    // as 0; a missing part counts as 0.
    static int CompareVersion(std::string_view version1, std::string_view version2);

    // The comparer form, for ordering content by version.
    int Compare(std::string_view a, std::string_view b) const { return CompareVersion(a, b); }
    bool operator()(std::string_view a, std::string_view b) const { return CompareVersion(a, b) < 0; }
};
