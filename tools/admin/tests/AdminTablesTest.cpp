// Rows, their derived values, the copied texts, the totals rule, the date ranges and the import
// parsing of the admin tool.
#include "backend/operations/generated/GetEngagedUsers_GetEngagedUsers_UserRecordingStats.h"
#include "backend/operations/generated/GetFailedToSetupRecordings_GetFailedToSetupRecordings_SetupRecordingData.h"
#include "backend/operations/generated/GetRandomGameSessions_GetRandomGameSessions_GameSessionData.h"
#include "tools/admin/AdminTexts.h"
#include "tools/admin/AdminUISceneManager.h"
#include "tools/admin/AdminUIView.h"
#include "tools/admin/AdminUIViewModel.h"
#include "tools/admin/DateRangeMethods.h"
#include "tools/admin/ImportPopup.h"
#include "tools/admin/SessionTableRow.h"
#include "tools/admin/UserRecordingStatsTableRow.h"

#include <gtest/gtest.h>

namespace Fizzmoor::Common {
namespace {

using platform::graphql::DateTimeOffset;

// Builds a time on 1 December 2026 at offset zero, the last argument of FromParts being the offset
// in minutes. Month 12 and day 1 differ, so the expected text "12/01/2026" further down also fixes
// the month-first order.
DateTimeOffset At(int hour, int minute, int second, int millisecond = 0) {
    return DateTimeOffset::FromParts(2026, 12, 1, hour, minute, second, millisecond, 0);
}

// The three optionals go in as given, so a test can leave out a start, an end or a score and see
// how the missing value is carried. The object id and the download address stay unset here.
SessionTableRow::Ptr Session(std::optional<DateTimeOffset> start, std::optional<DateTimeOffset> end, std::optional<double> score,
                             std::string user = "u1") {
    auto row = std::make_shared<SessionTableRow>();
    row->gameId = "RezOzovida";
    row->localId = "l1";
    row->createdBy = std::move(user);
    row->startAt = start;
    row->endAt = end;
    row->score = score;
    return row;
}

// Recordings come before days in the arguments, while the copied tables print days first. The
// total defaults to 0, the state of a row that ApplyTotals has not reached yet.
UserRecordingStatsTableRow::Ptr Stats(std::string user, std::optional<GameId> game, int32_t recordings, int32_t days, int32_t total = 0) {
    auto row = std::make_shared<UserRecordingStatsTableRow>();
    row->userId = std::move(user);
    row->gameId = game;
    row->numberOfRecordings = recordings;
    row->numberOfRecordedDays = days;
    row->totalRecordings = total;
    return row;
}

TEST(SessionTableRowTest, DurationsAndSourceShapes) {
    // The duration is end minus start with the milliseconds kept: 42 s and 500 ms give 42.5. With
    // either end missing there is no duration at all, which is not the same as 0.
    EXPECT_EQ(Session(At(10, 0, 0), At(10, 0, 42, 500), 1.0)->durationInSeconds(), 42.5);
    EXPECT_EQ(Session(At(10, 0, 0), std::nullopt, 1.0)->durationInSeconds(), std::nullopt);
    EXPECT_EQ(Session(std::nullopt, At(10, 0, 0), 1.0)->durationInSeconds(), std::nullopt);

    // A failed-setup row: object id from the local id, the end truncated, not rounded.
    Codegen::GetFailedToSetupRecordings_GetFailedToSetupRecordings_SetupRecordingData failed("u2", "f1", "EggDrop", "Egg Drop", 100, 59.9,
                                                                                            "FailedToSetup", "1.0", "http://v/f1.mp4");
    auto row = SessionTableRow::From(failed);
    EXPECT_EQ(row->objectId, "f1");
    EXPECT_EQ(row->localId, "f1");
    EXPECT_EQ(row->createdBy, "u2");
    EXPECT_EQ(row->gameId, "EggDrop");
    EXPECT_EQ(DateRangeMethods::ToUnixSeconds(*row->startAt), 100);
    // The source gives a start of 100 and a length of 59.9, so the end is 159.9 and is kept as
    // 159; rounding would give 160.
    EXPECT_EQ(DateRangeMethods::ToUnixSeconds(*row->endAt), 159);
    // The source record carries no score, yet the row gets 0.0 and not an empty value, so it
    // differs from a session whose score is unset.
    EXPECT_EQ(row->score, 0.0);
    EXPECT_EQ(row->battleRightScore, 0.0);
    EXPECT_EQ(row->downloadUrl, "http://v/f1.mp4");

    // A random-session row: Unix seconds at offset zero, integer scores as floats.
    Codegen::GetRandomGameSessions_GetRandomGameSessions_GameSessionData random("o1", "RezOzovida", "r1", "u3", 1000, 1030, 7, 2, 5, 30);
    auto fromRandom = SessionTableRow::From(random);
    EXPECT_EQ(fromRandom->objectId, "o1");
    EXPECT_EQ(fromRandom->createdBy, "u3");
    EXPECT_EQ(fromRandom->startAt->OffsetMinutes(), 0);
    // The row derives this from its two times, 1030 - 1000 = 30.
    EXPECT_EQ(fromRandom->durationInSeconds(), 30.0);
    EXPECT_EQ(fromRandom->score, 7.0);
    EXPECT_EQ(fromRandom->battleLeftScore, 2.0);
    EXPECT_EQ(fromRandom->downloadUrl, std::nullopt);
}

TEST(SessionTableRowTest, DownloadButtonPublishesTheRowOnlyWithALocalId) {
    auto row = Session(At(10, 0, 0), At(10, 1, 0), 3.0);
    std::vector<SessionTableRow::Ptr> taps;
    // The list is checked below without running a frame, so the message has to arrive before
    // DownloadVideo returns. The subscriber receives the same shared row, not a copy, which the
    // pointer comparison at the end confirms.
    row->onTapDownloadVideo.Subscribe([&](const SessionTableRow::Ptr& tapped) { taps.push_back(tapped); });
    row->DownloadVideo();
    // From here the row has no local id and the second call must publish nothing; one entry in the
    // list is therefore the tap made before.
    row->localId.reset();
    row->DownloadVideo();
    ASSERT_EQ(taps.size(), 1u);
    EXPECT_EQ(taps[0], row);
}

TEST(UserRecordingStatsTableRowTest, PercentagesRoundHalvesToEven) {
    struct Case {
        int32_t recordings, total;
        double percentage;
    };
    // The eighths land exactly on a half: 12.5 goes down to 12 and 37.5 up to 38, both even, where
    // rounding halves up would give 13 for the first. The thirds round to the nearest number as
    // usual. A total of 0 yields 0 instead of a division by zero.
    const Case cases[] = {{1, 8, 12.0}, {3, 8, 38.0}, {5, 8, 62.0}, {7, 8, 88.0}, {1, 3, 33.0}, {2, 3, 67.0}, {4, 4, 100.0}, {5, 0, 0.0}};
    for (const Case& c : cases) {
        EXPECT_EQ(Stats("u", std::nullopt, c.recordings, 1, c.total)->percentageOfRecordings(), c.percentage)
            << c.recordings << " of " << c.total;
    }
}

TEST(UserRecordingStatsTableRowTest, GamesFromTheirMemberNames) {
    Codegen::GetEngagedUsers_GetEngagedUsers_UserRecordingStats known("u", std::string("RezOzovida"), 3, 2);
    // A name that matches no game still converts; the row simply ends up without a game.
    Codegen::GetEngagedUsers_GetEngagedUsers_UserRecordingStats unknown("u", std::string("NoSuchGame"), 3, 2);
    Codegen::GetEngagedUsers_GetEngagedUsers_UserRecordingStats all("u", std::nullopt, 3, 2);
    EXPECT_EQ(UserRecordingStatsTableRow::From(known)->gameId, GameId::RezOzovida);
    EXPECT_EQ(UserRecordingStatsTableRow::From(known)->gameIdString(), GameIdMethods::DisplayName(GameId::RezOzovida));
    EXPECT_EQ(UserRecordingStatsTableRow::From(unknown)->gameId, std::nullopt);
    EXPECT_EQ(UserRecordingStatsTableRow::From(all)->gameIdString(), "<All Games>");
    // The other source shape has the last two numbers in the order recordings, days. Its total
    // stays 0, because the total depends on the user's other rows and is set afterwards by
    // ApplyTotals.
    auto stats = UserRecordingStatsTableRow::From(
        ParseGraphQLManager::UserRecordingStats{"u9", std::string("EggDrop"), ParseGraphQLManager::FromUnixSeconds(0), 4, 2});
    EXPECT_EQ(stats->userId, "u9");
    EXPECT_EQ(stats->gameId, GameId::EggDrop);
    EXPECT_EQ(stats->numberOfRecordings, 4);
    EXPECT_EQ(stats->numberOfRecordedDays, 2);
    EXPECT_EQ(stats->totalRecordings, 0);
}

TEST(AdminTotalsTest, AllGamesRowElseTheSum) {
    // The first row without a game supplies the total, 8, for the whole list. The later one with
    // 99 is ignored as a source but still receives 8, and adding up the four rows would give 115.
    AdminUIViewModel::StatsRows withAll = {Stats("u", GameId::EggDrop, 2, 1), Stats("u", std::nullopt, 8, 3),
                                           Stats("u", GameId::RezOzovida, 6, 2), Stats("u", std::nullopt, 99, 9)};
    AdminUISceneManager::ApplyTotals(withAll);
    for (const auto& row : withAll) EXPECT_EQ(row->totalRecordings, 8);
    // The percentage follows from the total just written into the shared row: 2 of 8 is 25.
    EXPECT_EQ(withAll[0]->percentageOfRecordings(), 25.0);
    // With no all-games row the total is the sum of the games, 2 + 6 = 8.
    AdminUIViewModel::StatsRows perGame = {Stats("u", GameId::EggDrop, 2, 1), Stats("u", GameId::RezOzovida, 6, 2)};
    AdminUISceneManager::ApplyTotals(perGame);
    for (const auto& row : perGame) EXPECT_EQ(row->totalRecordings, 8);
    AdminUIViewModel::StatsRows none;
    // An empty list has neither an all-games row nor anything to sum; the call just has to return.
    AdminUISceneManager::ApplyTotals(none);
}

TEST(AdminCopyTest, TabSeparatedTexts) {
    // The second session lacks both end and score. Its two fields are copied empty but their tabs
    // remain, so the columns still line up when pasted. Whole numbers lose their decimals: 90.0
    // becomes "90".
    AdminUIViewModel::SessionRows sessions = {Session(At(10, 0, 0), At(10, 0, 42, 500), 90.0), Session(At(9, 5, 7), std::nullopt, std::nullopt)};
    EXPECT_EQ(AdminUISceneManager::SessionsTableText(sessions),
              "Date Time\tGame ID\tUser ID\tScore\tDuration\n"
              "12/01/2026 10:00:00 +00:00\tRezOzovida\tu1\t90\t42.5\n"
              "12/01/2026 09:05:07 +00:00\tRezOzovida\tu1\t\t\n");
    // Without rows the text is still the header line with its line break.
    EXPECT_EQ(AdminUISceneManager::SessionsTableText({}), "Date Time\tGame ID\tUser ID\tScore\tDuration\n");

    // The first row holds 5 recordings on 2 days and comes out as "2", then "5", following the
    // header. A row without a game leaves the field empty here, unlike gameIdString, which gives
    // "<All Games>".
    AdminUIViewModel::StatsRows engaged = {Stats("u1", GameId::RezOzovida, 5, 2), Stats("u2", std::nullopt, 3, 1)};
    EXPECT_EQ(AdminUISceneManager::EngagedUsersTableText(engaged),
              "User ID\tGame ID\tNumber of Recorded Days\tNumber of Recordings\n"
              "u1\tRezOzovida\t2\t5\n"
              "u2\t\t1\t3\n");
    // The total of 8 is passed in directly, so ApplyTotals is not needed. 1 of 8 is 12.5 and is
    // copied as 12 by the rounding to even.
    AdminUIViewModel::StatsRows stats = {Stats("u1", GameId::EggDrop, 1, 1, 8), Stats("u1", std::nullopt, 8, 4, 8)};
    EXPECT_EQ(AdminUISceneManager::UserRecordingStatsTableText(stats),
              "User ID\tGame ID\tNumber of Recorded Days\tNumber of Recordings\t%\n"
              "u1\tEggDrop\t1\t1\t12\n"
              "u1\t\t4\t8\t100\n");
    // A value holding a tab or a line break keeps its row on one line of five fields.
    AdminUIViewModel::SessionRows odd = {Session(At(10, 0, 0), At(10, 0, 1), 1.0, "bad\tuser\nid")};
    const std::string text = AdminUISceneManager::SessionsTableText(odd);
    // The part after the first line break skips the header. The tab and the line break inside the
    // user id each became one space.
    EXPECT_EQ(text.substr(text.find('\n') + 1), "12/01/2026 10:00:00 +00:00\tRezOzovida\tbad user id\t1\t1\n");
}

TEST(AdminTextsTest, DatesAtTheirOwnOffset) {
    // The offset is in minutes: 330 prints as +05:30 and -480 as -08:00. The clock time is printed
    // as given, not converted to UTC.
    EXPECT_EQ(AdminTexts::Date(DateTimeOffset::FromParts(2021, 2, 28, 23, 59, 58, 0, 330)), "02/28/2021 23:59:58 +05:30");
    EXPECT_EQ(AdminTexts::Date(DateTimeOffset::FromParts(2024, 2, 29, 0, 0, 0, 0, -480)), "02/29/2024 00:00:00 -08:00");
    EXPECT_EQ(AdminTexts::Date(std::nullopt), "");
    EXPECT_EQ(AdminTexts::Number(0.1), "0.1");
    EXPECT_EQ(AdminTexts::Number(-3.0), "-3");
}

TEST(DateRangeMethodsTest, WindowsCoverTodayAndTheDaysBefore) {
    // 2026-01-31 23:30 UTC, the last day of a month.
    const int64_t now = DateRangeMethods::ToUnixSeconds(DateTimeOffset::FromParts(2026, 1, 31, 23, 30, 0, 0, 0));
    struct Case {
        DateRange range;
        const char* text;
        DateTimeOffset start;
    };
    // Each start is midnight UTC of today's date less the range: 31 - 7 = 24, 31 - 14 = 17, 31 -
    // 30 = 1. The end is the next midnight, 1 February for all three, so "Last 7 Days" spans today
    // and seven days before it.
    const Case cases[] = {
        {DateRange::Last7Days, "Last 7 Days", DateTimeOffset::FromParts(2026, 1, 24, 0, 0, 0, 0, 0)},
        {DateRange::Last14Days, "Last 14 Days", DateTimeOffset::FromParts(2026, 1, 17, 0, 0, 0, 0, 0)},
        {DateRange::Last30Days, "Last 30 Days", DateTimeOffset::FromParts(2026, 1, 1, 0, 0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DateRangeMethods::StringValue(c.range), c.text);
        EXPECT_EQ(DateRangeMethods::GetStartTime(c.range, now), c.start) << c.text;
        EXPECT_EQ(DateRangeMethods::GetStartTime(c.range, now).OffsetMinutes(), 0);
        EXPECT_EQ(DateRangeMethods::GetEndTime(c.range, now), DateTimeOffset::FromParts(2026, 2, 1, 0, 0, 0, 0, 0)) << c.text;
    }
    // A value outside the three ranges gives an empty text, but asking for its times throws.
    const auto other = static_cast<DateRange>(7);
    EXPECT_EQ(DateRangeMethods::StringValue(other), "");
    EXPECT_THROW(DateRangeMethods::GetStartTime(other, now), std::invalid_argument);
    // EXPECT_THROW checks the type alone, so the message needs a catch of its own; the failure
    // line covers a call that returns normally.
    try {
        DateRangeMethods::GetEndTime(other, now);
        ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Unsupported dateRange.");
    }
}

TEST(ImportPopupTest, LinesTrimmedAndUnquotedEmptyOnesKept) {
    // Splitting at the line feeds gives four pieces, the last two empty. The carriage return after
    // "a" goes with the trimming.
    EXPECT_EQ(ImportPopup::ExtractIds("a\r\n\"b\"\n\n"), (std::vector<std::string>{"a", "b", "", ""}));
    EXPECT_EQ(ImportPopup::ExtractIds("  x1 \t"), (std::vector<std::string>{"x1"}));
    // The outer blanks go first, then the quotes, and there is no second trim: blanks inside the
    // quotes belong to the id.
    EXPECT_EQ(ImportPopup::ExtractIds(" \" q \" "), (std::vector<std::string>{" q "}));
    // Empty input is one empty line, so the result has one empty id, not none.
    EXPECT_EQ(ImportPopup::ExtractIds(""), (std::vector<std::string>{""}));
}

TEST(AdminUIViewTest, RecordLimitFromTheFirstRunOfDigits) {
    EXPECT_EQ(AdminUIView::FirstNumber("Top 50"), 50);
    EXPECT_EQ(AdminUIView::FirstNumber("25 of 100"), 25);
    EXPECT_EQ(AdminUIView::FirstNumber("100"), 100);
    EXPECT_EQ(AdminUIView::FirstNumber("all"), std::nullopt);
    // One above the largest 32-bit signed integer gives no number instead of wrapping round; the
    // largest itself, in the next check, is accepted.
    EXPECT_EQ(AdminUIView::FirstNumber("2147483648 rows"), std::nullopt);
    EXPECT_EQ(AdminUIView::FirstNumber("2147483647"), 2147483647);
}

TEST(AdminUIViewModelTest, NewestLogLineOnTop) {
    AdminUIViewModel model;
    model.Log("A");
    model.Log("B");
    // Each line is put in front with a blank line after it. The scene test's TopLine relies on
    // this when it cuts the text at the first blank line.
    EXPECT_EQ(model.messagePanelText.Value(), "B\n\nA\n\n");
}

}  // namespace
}  // namespace Fizzmoor::Common
