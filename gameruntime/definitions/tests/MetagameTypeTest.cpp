/*
 * Checks the text that a metagame type contributes to analytics and the mapping from a game id to
 * its type.
 */
#include "gameruntime/definitions/MetagameTypeExtensions.h"

#include <gtest/gtest.h>

namespace Fizzmoor::Common {
namespace {

TEST(MetagameTypeTest, AnalyticsValuesAreMemberNamesAndUnknownOutsideTheKinds) {
    struct Case {
        int value;
        const char* expected;
    };
    // -1 lies just below the first named kind and 4 just above the last. They give "Unknown"
    // instead of failing, and the key stays the same whatever the value is.
    for (const Case& c : {Case{0, "QuickMatch"}, Case{1, "Demo"}, Case{2, "MiniGameCollection"}, Case{3, "GameOfTheDay"},
                          Case{4, "Unknown"}, Case{5, "Unknown"}, Case{-1, "Unknown"}}) {
        auto type = static_cast<MetagameType>(c.value);
        EXPECT_EQ(MetagameTypeExtensions::GetAnalyticsValue(type), c.expected) << c.value;
        EXPECT_EQ(MetagameTypeExtensions::GetAnalyticsKey(type), "metagame_type");
    }
}

TEST(MetagameTypeTest, TileGamesMapToTheirKinds) {
    struct Case {
        GameId game;
        MetagameType expected;
    };
    // Four games stand for a kind of match. BazaarParty and CopyCat are valid ids too, but
    // ordinary games, so they map to Unknown.
    for (const Case& c : {Case{GameId::FirstToFive, MetagameType::QuickMatch}, Case{GameId::QuickDemo, MetagameType::Demo},
                          Case{GameId::MiniGameCollection, MetagameType::MiniGameCollection},
                          Case{GameId::GameOfTheDay, MetagameType::GameOfTheDay},
                          Case{GameId::BazaarParty, MetagameType::Unknown}, Case{GameId::CopyCat, MetagameType::Unknown}}) {
        EXPECT_EQ(MetagameTypeExtensions::GetMetagameTypeFromGameId(c.game), c.expected) << GameIdMethods::Name(c.game);
    }
}

}  // namespace
}  // namespace Fizzmoor::Common
