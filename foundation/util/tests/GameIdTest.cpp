/*
 * Checks the text forms of game ids, the lookup from text, and the shape of the value list.
 */
#include "foundation/util/GameId.h"

#include <gtest/gtest.h>

namespace Fizzmoor::Common {
namespace {

TEST(GameIdTest, NamesAndDisplayNames) {
    struct Case {
        GameId id;
        const char* name;
        const char* display;
    };
    // The first two have a display name of their own, the next two fall back to the member name,
    // and 16 is in a gap, so both texts are its number.
    const Case cases[] = {
        {GameId::RezOzovida, "RezOzovida", "Ded Uvuveda"},
        {GameId::FirstToFive, "FirstToFive", "Quick Match"},
        {GameId::Placeholder, "Placeholder", "Placeholder"},
        {GameId::MonsterKneeJuggle, "MonsterKneeJuggle", "MonsterKneeJuggle"},
        {static_cast<GameId>(16), "16", "16"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GameIdMethods::Name(c.id), c.name);
        EXPECT_EQ(GameIdMethods::DisplayName(c.id), c.display);
    }
}

TEST(GameIdTest, LookupIsExactAndValuesAreSparseAndAscending) {
    EXPECT_EQ(GameIdMethods::StringToGameId("NailedIt"), GameId::NailedIt);
    EXPECT_FALSE(GameIdMethods::StringToGameId("nailedit"));
    EXPECT_FALSE(GameIdMethods::StringToGameId(""));
    auto values = GameIdMethods::AllValues();
    // From 15 to 75 there are 61 numbers; the six gaps 16, 17, 24, 25, 26 and 28 leave 55.
    EXPECT_EQ(values.size(), 55u);
    // The strict comparison also rules out duplicates.
    for (size_t i = 1; i < values.size(); ++i) EXPECT_LT(values[i - 1], values[i]);
    for (int missing : {0, 16, 17, 24, 25, 26, 28}) EXPECT_FALSE(GameIdMethods::IsDefined(static_cast<GameId>(missing)));
    EXPECT_EQ(static_cast<int>(GameId::BunnyMoney), 75);
}

}  // namespace
}  // namespace Fizzmoor::Common
