/*
 * Checks how an object's members become analytics properties: a sample struct hands its members to
 * a visitor, and the test compares the resulting JSON and counts the warnings logged on the way.
 */
#include "foundation/analytics/ObjectExtensions.h"

#include "engine/testing/LogCapture.h"

#include <gtest/gtest.h>

namespace {

enum class Phase { Warmup, Match };
// Kept in the same namespace as Phase, so argument-dependent lookup can find it from a template
// defined elsewhere.
std::string EnumName(Phase phase) { return phase == Phase::Warmup ? "Warmup" : "Match"; }

struct MatchValues {
    int roundsPlayed = 3;
    float averageScore = 2.5f;
    bool finished = true;
    Phase phase = Phase::Match;
    std::string gameId = "NailedIt";
    std::vector<Phase> phases = {Phase::Warmup, Phase::Match};
    std::vector<std::string> games = {"CopyCat", "Archery"};
    std::vector<int> none;
    // A list of plain numbers is left out of the result with one warning, while the empty list
    // above is kept as [].
    std::vector<int> scores = {1, 2};

    // The order of these calls is the order of the properties, which ordered_json compares as
    // well.
    template <class Visitor>
    void VisitAnalyticsMembers(Visitor&& visit) const {
        visit("roundsPlayed", roundsPlayed);
        visit("averageScore", averageScore);
        visit("finished", finished);
        visit("phase", phase);
        visit("gameId", gameId);
        visit("phases", phases);
        visit("games", games);
        visit("none", none);
        visit("scores", scores);
    }
};

TEST(ObjectExtensionsTest, MembersBecomeTextPropertiesInDeclarationOrder) {
    // Has to exist before the conversion runs in order to count its warning.
    engine::testing::LogCapture log;
    AnalyticsValue value = Extensions::ObjectExtensions::GetAllFieldsAndPropertiesAsValues(MatchValues{});
    nlohmann::ordered_json expected = {{"roundsPlayed", "3"},
                                       {"averageScore", "2.5"},
                                       {"finished", "True"},
                                       {"phase", "Match"},
                                       {"gameId", "NailedIt"},
                                       {"phases", {"Warmup", "Match"}},
                                       {"games", {"CopyCat", "Archery"}},
                                       {"none", nlohmann::ordered_json::array()}};
    EXPECT_EQ(value.json(), expected);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "Unrecognized type "), 1) << "a list of plain numbers is skipped";
    EXPECT_TRUE(Extensions::ObjectExtensions::IsGenericList(MatchValues{}.scores));
    EXPECT_FALSE(Extensions::ObjectExtensions::IsGenericList(MatchValues{}.gameId));
}

}  // namespace
