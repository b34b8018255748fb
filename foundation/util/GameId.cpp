/*
 * Answers questions about games from one constant table: their names, display names, the id for a
 * name and the list of ids. The table is the single source, since the id list is built from it at
 * compile time and the lookups scan it in order. An id counts as defined only if it has a row
 * there. The two capability checks at the end do not consult the table.
 */
#include "foundation/util/GameId.h"

#include <algorithm>
#include <array>

namespace Fizzmoor::Common {
namespace {

struct Entry {
    GameId id;
    const char* name;
    const char* displayName;  // nullptr: the member name
};

// The size must match the number of rows. An extra row fails to compile, but a missing one leaves
// a zeroed entry with a null name, which StringToGameId would then read. So adding a game means
// raising the size as well.
constexpr std::array<Entry, 55> kEntries = {{
    {GameId::Placeholder, "Placeholder", nullptr},
    {GameId::BazaarParty, "BazaarParty", "Bazaar Party"},
    {GameId::EggDrop, "EggDrop", "Ruv Uvez"},
    {GameId::ChopperRace, "ChopperRace", "Chopper Race"},
    {GameId::VadoZedo, "VadoZedo", "Vado Zedo"},
    {GameId::RezOzovida, "RezOzovida", "Ded Uvuveda"},
    {GameId::ShakeItOff, "ShakeItOff", "Shake It Off"},
    {GameId::RocketWrangler, "RocketWrangler", "Vovivo Vivovize"},
    {GameId::HolePatcher, "HolePatcher", "Rure Rorazov"},
    {GameId::DeroRuri, "DeroRuri", "Dero Ruri"},
    {GameId::CopyCat, "CopyCat", "Copy Cat"},
    {GameId::FirstToFive, "FirstToFive", "Quick Match"},
    {GameId::DirtyDigger, "DirtyDigger", "Dirty Digger"},
    {GameId::MiniGameCollection, "MiniGameCollection", "Mini Game Collection"},
    {GameId::NailedIt, "NailedIt", "Zezovi Zo"},
    {GameId::ClawSquat, "ClawSquat", "Claw Squat"},
    {GameId::PoopOutTheFire, "PoopOutTheFire", "Poop Out the Fire"},
    {GameId::SnowballFight, "SnowballFight", "Snowball Fight"},
    {GameId::RedLightGreenLight, "RedLightGreenLight", "Red Light Green Light"},
    {GameId::BalloonTugOfWar, "BalloonTugOfWar", "Balloon Tug of War"},
    {GameId::Archery, "Archery", "Archery"},
    {GameId::AirHockey, "AirHockey", "Air Hockey"},
    {GameId::BasketballShooting, "BasketballShooting", "Basketball Shooting"},
    {GameId::ChickenThicken, "ChickenThicken", "Chicken Thicken"},
    {GameId::AppleOrchard, "AppleOrchard", "Apple Orchard"},
    {GameId::Catapult, "Catapult", "Catapult"},
    {GameId::KillTheCube, "KillTheCube", "Kill The Cube"},
    {GameId::BunnySlope, "BunnySlope", "Bunny Slope"},
    {GameId::PeckerPopper, "PeckerPopper", "Pecker Popper"},
    {GameId::TickinTimeBomb, "TickinTimeBomb", "Tickin Time Bomb"},
    {GameId::DestructionWorker, "DestructionWorker", "Destruction Worker"},
    {GameId::BottleWaddle, "BottleWaddle", "Bottle Waddle"},
    {GameId::DevidozVolleyball, "DevidozVolleyball", "Devidoz Volleyball"},
    {GameId::CatStack, "CatStack", "Cat Stack"},
    {GameId::QuickDemo, "QuickDemo", "Quick Demo"},
    {GameId::LogBreaker, "LogBreaker", "Log Breaker"},
    {GameId::DrumAndDrummer, "DrumAndDrummer", "Drum and Drummer"},
    {GameId::FlipFlop, "FlipFlop", "Flip Flop"},
    {GameId::FlySwatter, "FlySwatter", "Fly Swatter"},
    {GameId::GoneFishin, "GoneFishin", "Gone Fishin"},
    {GameId::GrabbyGrab, "GrabbyGrab", "Grabby Grab"},
    {GameId::WaterBalloonToss, "WaterBalloonToss", "Water Balloon Toss"},
    {GameId::WilliamTell, "WilliamTell", "William Tell"},
    {GameId::GameOfTheDay, "GameOfTheDay", "Game of The Day"},
    {GameId::HideAndShriek, "HideAndShriek", "Hide And Shriek"},
    {GameId::MonsterMash, "MonsterMash", "Monster Mash"},
    {GameId::Spells, "Spells", "Spells"},
    {GameId::WaterSlosh, "WaterSlosh", "Water Slosh"},
    {GameId::CopyWars, "CopyWars", "Copywars"},
    {GameId::FogDrawer, "FogDrawer", "Fogdrawer"},
    {GameId::MonsterKneeJuggle, "MonsterKneeJuggle", nullptr},
    {GameId::LumberTumbler, "LumberTumbler", "Lumber Tumbler"},
    {GameId::LettuceLion, "LettuceLion", "Lettuce Lion"},
    {GameId::SnowBrawl, "SnowBrawl", "Snow Brawl"},
    {GameId::BunnyMoney, "BunnyMoney", "Bunny Money"}
}};

// Copies the ids in table order, so the list cannot drift from the entries. Its static storage
// keeps the span from AllValues valid for the whole run.
constexpr std::array<GameId, kEntries.size()> kValues = [] {
    std::array<GameId, kEntries.size()> values{};
    for (size_t i = 0; i < kEntries.size(); ++i) values[i] = kEntries[i].id;
    return values;
}();

// Returns a pointer into the constant table, or null for an id without a row. Callers must handle
// the null.
const Entry* Find(GameId id) {
    auto it = std::find_if(kEntries.begin(), kEntries.end(), [id](const Entry& e) { return e.id == id; });
    return it == kEntries.end() ? nullptr : &*it;
}

}  // namespace

std::span<const GameId> GameIdMethods::AllValues() { return kValues; }

// An id without a row comes back as its decimal number. StringToGameId does not turn that text
// back into an id.
std::string GameIdMethods::Name(GameId id) {
    const Entry* entry = Find(id);
    return entry ? entry->name : std::to_string(static_cast<int32_t>(id));
}

// There are two fallbacks: an unknown id gives its number, and a row without a display name gives
// its member name. FirstToFive shows as "Quick Match", while MonsterKneeJuggle shows as
// "MonsterKneeJuggle".
std::string GameIdMethods::DisplayName(GameId id) {
    const Entry* entry = Find(id);
    if (!entry) return std::to_string(static_cast<int32_t>(id));
    return entry->displayName ? entry->displayName : entry->name;
}

// Matches the member name exactly, including case, and never the display name: "FirstToFive" is
// found, but "Quick Match" and "firsttofive" give nullopt.
std::optional<GameId> GameIdMethods::StringToGameId(std::string_view text) {
    for (const Entry& entry : kEntries) {
        if (text == entry.name) return entry.id;
    }
    return std::nullopt;
}

bool GameIdMethods::IsDefined(GameId id) { return Find(id) != nullptr; }

// Works by exclusion, so a newly added game requires the camera unless it is listed here. Ids
// without a row also give true.
bool GameIdMethods::RequiresCameraPermissions(GameId id) {
    return id != GameId::Placeholder && id != GameId::MiniGameCollection;
}

bool GameIdMethods::IsSetupRecordingSupported(GameId) { return false; }

}  // namespace Fizzmoor::Common
