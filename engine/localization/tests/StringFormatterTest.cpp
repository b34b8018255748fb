/*
 * Feeds a table of texts and arguments through StringFormatter::Format and checks for each both
 * the resulting text and whether a problem was reported.
 */
#include "engine/localization/StringFormatter.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// `name` labels a failing case in the test output. `expectError` is checked both ways, so a
// needless error fails a case as well.
struct FormatCase {
    const char* name;
    std::string text;
    std::vector<FormatArgument> arguments;
    std::string expected;
    bool expectError;
};

TEST(StringFormatterTest, FillsPositionalAndNamedPlaceholders) {
    // Named holds plain Value variants, so the FormatArgument constructors do not convert here and
    // the wanted types are spelled out.
    const FormatArgument::Named device{{"device", std::string("Apple TV")}, {"count", int64_t{3}}};
    // For example, -1234.4 with N0 is first rounded to "-1234" and then grouped to "-1,234". In
    // "{0}: {count:D2}" the name is found in the second argument, as the first has no named
    // values.
    const FormatCase cases[] = {
        {"no placeholder", "Go!", {}, "Go!", false},
        {"positional in any order", "{1} of {0}", {"ten", 2}, "2 of ten", false},
        {"repeated", "{0}-{0}", {7}, "7-7", false},
        {"float shortest form", "{0}s", {2.5f}, "2.5s", false},
        {"float is not widened", "{0}", {0.1f}, "0.1", false},
        {"whole float", "{0}", {3.0f}, "3", false},
        {"fixed decimals", "{0:F1}", {3.14159}, "3.1", false},
        {"digit groups", "{0:N0}MB", {1234567}, "1,234,567MB", false},
        {"negative digit groups", "{0:N0}", {-1234.4}, "-1,234", false},
        {"zero padding", "{0:D3}", {7}, "007", false},
        {"negative zero padding", "{0:D3}", {-7}, "-007", false},
        {"bool", "{0}", {true}, "True", false},
        {"named", "Connect the cable to {device}.", {device}, "Connect the cable to Apple TV.", false},
        {"named beside positional", "{0}: {count:D2}", {"x", device}, "x: 03", false},
        {"escaped braces", "{{0}} is {0}", {1}, "{0} is 1", false},
        {"closing brace alone", "a } b", {}, "a } b", false},
        {"unknown format gives plain form", "{0:Q}", {5}, "5", false},
        {"missing positional stays", "{0} and {3}", {1}, "1 and {3}", true},
        {"missing name stays", "{device}", {}, "{device}", true},
        {"unclosed stays", "left {0", {1}, "left {0", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // New for each case, because Format leaves a non-empty error text untouched.
        std::string error;
        EXPECT_EQ(StringFormatter::Format(c.text, c.arguments, &error), c.expected);
        EXPECT_EQ(!error.empty(), c.expectError) << error;
    }
}

}  // namespace
}  // namespace engine
