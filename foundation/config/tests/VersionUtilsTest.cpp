/*
 * Pins how VersionUtils compares dotted versions, both as a direct three-way comparison and as the
 * ordering passed to std::sort.
 */
#include "foundation/config/VersionUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

TEST(VersionUtilsTest, ComparesDottedVersions) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    // Parts compare as numbers, so 1.10 beats 1.9; a missing, empty or unreadable part, or one too
    // big for int, counts as 0.
    const Case cases[] = {
        {"1.10", "1.9", 1}, {"1.2", "1.2.0", 0}, {"2.a", "2.0", 0},  {"1.0.1", "1.1", -1}, {"1..2", "1.0.2", 0},
        {"", "0", 0},       {" 3 .+1", "3.1", 0}, {"-1", "0", -1},   {"2147483648", "0", 0}, {"1.2.3", "1.2.3", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VersionUtils::CompareVersion(c.a, c.b), c.expected) << c.a << " vs " << c.b;
        // Swapping the arguments must negate the result.
        EXPECT_EQ(VersionUtils::CompareVersion(c.b, c.a), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST(VersionUtilsTest, OrdersContentByVersion) {
    std::vector<std::string> versions = {"1.10", "1.2", "1.9", "0.9.9"};
    std::sort(versions.begin(), versions.end(), VersionUtils());
    EXPECT_EQ(versions, (std::vector<std::string>{"0.9.9", "1.2", "1.9", "1.10"}));
}

}  // namespace
