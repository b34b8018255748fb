/*
 * Checks locale codes, start-up language selection and date patterns, mostly with tables of rows
 * run through one loop. Environment values come from a map and the time is a fixed instant, so the
 * expected results are written out as constants. Failure messages carry the row's input, since all
 * rows of a table share the same assertions.
 */
#include "foundation/localisation/AvailableLocalExtensions.h"
#include "foundation/localisation/DateTimeFormatterUtils.h"
#include "foundation/localisation/FallbackLocaleSelector.h"
#include "foundation/localisation/SystemLocaleSelector.h"

#include <gtest/gtest.h>

#include <map>

namespace {

std::vector<engine::Locale> Locales(std::initializer_list<const char*> codes) {
    std::vector<engine::Locale> locales;
    for (const char* code : codes) locales.push_back(engine::Locale::CreateLocale(code));
    return locales;
}

TEST(AvailableLocaleTest, CodesAndChinaBuildListingFollowTheTable) {
    struct Row {
        AvailableLocale value;
        const char* code;
        bool shownInChinaBuild;
        const char* name;
    };
    const Row rows[] = {
        {AvailableLocale::English, "en", false, "English"},
        {AvailableLocale::ChineseSimplified, "zh-Hans", true, "ChineseSimplified"},
        {AvailableLocale::ChineseTraditional, "zh-Hant", true, "ChineseTraditional"},
        {AvailableLocale::Japanese, "ja", false, "Japanese"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(AvailableLocalExtensions::ToLocaleCode(row.value), row.code);
        EXPECT_EQ(AvailableLocalExtensions::IsShownInChinaBuild(row.value), row.shownInChinaBuild);
        EXPECT_EQ(AvailableLocalExtensions::ToAvailableLocale(engine::Locale::CreateLocale(row.code)), row.value);
        EXPECT_EQ(AvailableLocalExtensions::ToString(row.value), row.name);
    }
    // A language outside the table and a default-constructed locale both map to English instead of
    // raising an error.
    EXPECT_EQ(AvailableLocalExtensions::ToAvailableLocale(engine::Locale::CreateLocale("ko")), AvailableLocale::English);
    EXPECT_EQ(AvailableLocalExtensions::ToAvailableLocale(engine::Locale()), AvailableLocale::English);
}

TEST(AvailableLocaleTest, ValuesOutsideTheEnumerationAreRefused) {
    // The cast makes a value that the conversions must refuse, and its number has to appear in the
    // message.
    auto outside = static_cast<AvailableLocale>(7);
    try {
        AvailableLocalExtensions::ToLocaleCode(outside);
        // Reached only when nothing was thrown; without it a missing exception would let the test
        // pass.
        FAIL() << "no error";
    } catch (const LocaleNotSupportedException& error) {
        EXPECT_STREQ(error.what(), "The locale 7 is not supported");
    }
    EXPECT_THROW(AvailableLocalExtensions::IsShownInChinaBuild(outside), std::logic_error);
}

TEST(StartupLocaleSelectorTest, FallbackPicksEnglishWhenAvailable) {
    FallbackLocaleSelector fallback;
    // "ja" comes first in the list, so English must be picked by its code and not by its position.
    EXPECT_EQ(fallback.GetStartupLocale(Locales({"ja", "en"}))->Code(), "en");
    EXPECT_FALSE(fallback.GetStartupLocale(Locales({"ja"})).has_value());
}

TEST(StartupLocaleSelectorTest, SystemLanguageMapsToAnAvailableLocale) {
    struct Row {
        std::map<std::string, std::string> environment;
        std::optional<std::string> expected;
    };
    // The rows with two variables check precedence: LC_ALL "zh_TW" beats LANG "ja_JP", LC_MESSAGES
    // "en_US" beats it too, and an empty LC_ALL is passed over, which leaves "ja". "de_DE" reduces
    // to "de", which is not offered, and "C.UTF-8" loses its encoding and then counts as "C".
    const Row rows[] = {
        {{{"LANG", "ja_JP.UTF-8"}}, "ja"},
        {{{"LANG", "zh_CN.UTF-8"}}, "zh-Hans"},
        {{{"LANG", "zh_TW.UTF-8"}}, "zh-Hant"},
        {{{"LANG", "zh_HK"}}, "zh-Hant"},
        {{{"LANG", "en_GB.UTF-8@euro"}}, "en"},
        {{{"LANG", "ja_JP.UTF-8"}, {"LC_ALL", "zh_TW.UTF-8"}}, "zh-Hant"},
        {{{"LANG", "ja_JP.UTF-8"}, {"LC_MESSAGES", "en_US"}}, "en"},
        {{{"LANG", "ja_JP.UTF-8"}, {"LC_ALL", ""}}, "ja"},
        {{{"LANG", "de_DE.UTF-8"}}, std::nullopt},
        {{{"LANG", "C.UTF-8"}}, std::nullopt},
        {{{"LANG", "POSIX"}}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& row : rows) {
        SystemLocaleSelector selector([&](const std::string& name) -> std::optional<std::string> {
            auto found = row.environment.find(name);
            // None stands for an unset variable, which differs from the row where LC_ALL is set
            // but empty.
            if (found == row.environment.end()) return std::nullopt;
            return found->second;
        });
        auto chosen = selector.GetStartupLocale(Locales({"en", "zh-Hans", "zh-Hant", "ja"}));
        // The map is sorted by name and "LANG" precedes "LC_ALL" and "LC_MESSAGES", so the
        // description shows the LANG value even in rows where another variable decides.
        std::string description = row.environment.empty() ? "(empty)" : row.environment.begin()->second;
        if (row.expected) {
            // ASSERT leaves the test on failure, which keeps the next line from dereferencing an
            // empty optional.
            ASSERT_TRUE(chosen.has_value()) << description;
            EXPECT_EQ(chosen->Code(), *row.expected) << description;
        } else {
            EXPECT_FALSE(chosen.has_value()) << description;
        }
    }
}


TEST(DateTimeFormatterUtilsTest, EachLanguageHasItsPattern) {
    using namespace std::chrono;
    // 2026-12-05 07:07 UTC.
    system_clock::time_point utc = sys_days{year{2026} / 12 / 5} + hours{7} + minutes{7};
    struct Row {
        const char* code;
        int offsetMinutes;
        const char* expected;
    };
    // Offsets are minutes added to 07:07 UTC. Adding 480 gives 15:07, shown as 3:07PM; subtracting
    // 480 gives 23:07 on the day before, so the date changes too. Subtracting 420 gives 00:07,
    // which must read 12:07AM, and that "fr" row also shows a language without its own pattern
    // using the English one. The Chinese patterns leave day and minute unpadded, while the others
    // write the day as 05.
    const Row rows[] = {
        {"en", 0, "Dec 05 2026, 7:07AM"},
        {"en", 8 * 60, "Dec 05 2026, 3:07PM"},
        {"en", -8 * 60, "Dec 04 2026, 11:07PM"},
        {"zh-Hans", 8 * 60, "2026年12月5日, 下午 3时7分"},
        {"zh-Hant", 8 * 60, "2026年12月5日, 下午 3時7分"},
        {"ja", 9 * 60, "12月 05 2026, 4:07午後"},
        {"fr", -7 * 60, "Dec 05 2026, 12:07AM"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(DateTimeFormatterUtils::ToLocaleFormat(utc, minutes{row.offsetMinutes}, engine::Locale::CreateLocale(row.code)),
                  row.expected)
            << row.code << " " << row.offsetMinutes;
    }
}

}  // namespace
