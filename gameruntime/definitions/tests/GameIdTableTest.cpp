/*
 * Pins the game identifiers to a table written out by hand: number, member name and display name.
 * The first test goes through the table and looks each name up, the second covers texts and
 * numbers that match no member, and the third goes through the enumeration's own list to check the
 * per-game flags. A new game therefore needs a row in the table, or the size check fails.
 */
#include "foundation/util/GameId.h"

#include <gtest/gtest.h>

#include <set>

namespace Fizzmoor::Common {
namespace {

// The expected values are plain numbers and texts rather than enumeration members, so renumbering
// or renaming a member makes its row fail instead of changing along with it.
struct Row {
    int value;
    const char* name;
    const char* displayName;
};

// Every member of the identifier table: its value, its text form and its English display name.
const Row kTable[] = {
    {15, "Placeholder", "Placeholder"},
    {18, "BazaarParty", "Bazaar Party"},
    {19, "EggDrop", "Ruv Uvez"},
    {20, "ChopperRace", "Chopper Race"},
    {21, "VadoZedo", "Vado Zedo"},
    {22, "RezOzovida", "Ded Uvuveda"},
    {23, "ShakeItOff", "Shake It Off"},
    {27, "RocketWrangler", "Vovivo Vivovize"},
    {29, "HolePatcher", "Rure Rorazov"},
    {30, "DeroRuri", "Dero Ruri"},
    {31, "CopyCat", "Copy Cat"},
    {32, "FirstToFive", "Quick Match"},
    {33, "DirtyDigger", "Dirty Digger"},
    {34, "MiniGameCollection", "Mini Game Collection"},
    {35, "NailedIt", "Zezovi Zo"},
    {36, "ClawSquat", "Claw Squat"},
    {37, "PoopOutTheFire", "Poop Out the Fire"},
    {38, "SnowballFight", "Snowball Fight"},
    {39, "RedLightGreenLight", "Red Light Green Light"},
    {40, "BalloonTugOfWar", "Balloon Tug of War"},
    {41, "Archery", "Archery"},
    {42, "AirHockey", "Air Hockey"},
    {43, "BasketballShooting", "Basketball Shooting"},
    {44, "ChickenThicken", "Chicken Thicken"},
    {45, "AppleOrchard", "Apple Orchard"},
    {46, "Catapult", "Catapult"},
    {47, "KillTheCube", "Kill The Cube"},
    {48, "BunnySlope", "Bunny Slope"},
    {49, "PeckerPopper", "Pecker Popper"},
    {50, "TickinTimeBomb", "Tickin Time Bomb"},
    {51, "DestructionWorker", "Destruction Worker"},
    {52, "BottleWaddle", "Bottle Waddle"},
    {53, "DevidozVolleyball", "Devidoz Volleyball"},
    {54, "CatStack", "Cat Stack"},
    {55, "QuickDemo", "Quick Demo"},
    {56, "LogBreaker", "Log Breaker"},
    {57, "DrumAndDrummer", "Drum and Drummer"},
    {58, "FlipFlop", "Flip Flop"},
    {59, "FlySwatter", "Fly Swatter"},
    {60, "GoneFishin", "Gone Fishin"},
    {61, "GrabbyGrab", "Grabby Grab"},
    {62, "WaterBalloonToss", "Water Balloon Toss"},
    {63, "WilliamTell", "William Tell"},
    {64, "GameOfTheDay", "Game of The Day"},
    {65, "HideAndShriek", "Hide And Shriek"},
    {66, "MonsterMash", "Monster Mash"},
    {67, "Spells", "Spells"},
    {68, "WaterSlosh", "Water Slosh"},
    {69, "CopyWars", "Copywars"},
    {70, "FogDrawer", "Fogdrawer"},
    {71, "MonsterKneeJuggle", "MonsterKneeJuggle"},
    {72, "LumberTumbler", "Lumber Tumbler"},
    {73, "LettuceLion", "Lettuce Lion"},
    {74, "SnowBrawl", "Snow Brawl"},
    {75, "BunnyMoney", "Bunny Money"},
};

TEST(GameIdTableTest, EveryMemberHasItsValueNameAndDisplayName) {
    // The loop below only sees members that have a row; comparing the sizes first is what reveals
    // a member without one.
    ASSERT_EQ(GameIdMethods::AllValues().size(), std::size(kTable));
    for (const Row& row : kTable) {
        SCOPED_TRACE(row.name);
        auto id = GameIdMethods::StringToGameId(row.name);
        ASSERT_TRUE(id.has_value());
        EXPECT_EQ(static_cast<int>(*id), row.value);
        EXPECT_EQ(GameIdMethods::Name(*id), row.name);
        // The display name is a separate text and can't be derived from the member name: EggDrop
        // shows as "Ruv Uvez" and CopyWars as "Copywars".
        EXPECT_EQ(GameIdMethods::DisplayName(*id), row.displayName);
    }
}

TEST(GameIdTableTest, LookupIsCaseSensitiveAndUnknownValuesUseTheirNumber) {
    EXPECT_EQ(GameIdMethods::StringToGameId("EggDrop"), GameId::EggDrop);
    // "19" is the number of EggDrop, yet numbers are not accepted as names. Neither is a name with
    // a trailing space, so callers must pass the exact text.
    for (const char* text : {"eggdrop", "EGGDROP", "EggDrop ", "19", ""}) EXPECT_FALSE(GameIdMethods::StringToGameId(text)) << text;
    // 28 falls in a gap between the members 27 and 29, and 999 lies beyond the last one, 75. Both
    // give their decimal number instead of failing.
    EXPECT_EQ(GameIdMethods::DisplayName(static_cast<GameId>(28)), "28");
    EXPECT_EQ(GameIdMethods::DisplayName(static_cast<GameId>(999)), "999");
}

TEST(GameIdTableTest, CameraPermissionsAndSetupRecording) {
    // The exceptions are listed and the remaining members must require the camera, so a new game
    // is expected to need it unless it is added here.
    const std::set<GameId> withoutCamera = {GameId::Placeholder, GameId::MiniGameCollection};
    for (GameId id : GameIdMethods::AllValues()) {
        SCOPED_TRACE(GameIdMethods::Name(id));
        EXPECT_EQ(GameIdMethods::RequiresCameraPermissions(id), !withoutCamera.contains(id));
        EXPECT_FALSE(GameIdMethods::IsSetupRecordingSupported(id));
    }
}

}  // namespace
}  // namespace Fizzmoor::Common
