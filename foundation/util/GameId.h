#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Fizzmoor::Common {

// Games and game modes. Sparse: no member is 0, 16, 17, 24, 25, 26 or 28. The member name is the
// identifier's text form everywhere outside the process (backend, analytics, stored maps).
enum class GameId : int32_t {
    Placeholder = 15,
    BazaarParty = 18,
    EggDrop = 19,
    ChopperRace = 20,
    VadoZedo = 21,
    RezOzovida = 22,
    ShakeItOff = 23,
    RocketWrangler = 27,
    HolePatcher = 29,
    DeroRuri = 30,
    CopyCat = 31,
    FirstToFive = 32,
    DirtyDigger = 33,
    MiniGameCollection = 34,
    NailedIt = 35,
    ClawSquat = 36,
    PoopOutTheFire = 37,
    SnowballFight = 38,
    RedLightGreenLight = 39,
    BalloonTugOfWar = 40,
    Archery = 41,
    AirHockey = 42,
    BasketballShooting = 43,
    ChickenThicken = 44,
    AppleOrchard = 45,
    Catapult = 46,
    KillTheCube = 47,
    BunnySlope = 48,
    PeckerPopper = 49,
    TickinTimeBomb = 50,
    DestructionWorker = 51,
    BottleWaddle = 52,
    DevidozVolleyball = 53,
    CatStack = 54,
    QuickDemo = 55,
    LogBreaker = 56,
    DrumAndDrummer = 57,
    FlipFlop = 58,
    FlySwatter = 59,
    GoneFishin = 60,
    GrabbyGrab = 61,
    WaterBalloonToss = 62,
    WilliamTell = 63,
    GameOfTheDay = 64,
    HideAndShriek = 65,
    MonsterMash = 66,
    Spells = 67,
    WaterSlosh = 68,
    CopyWars = 69,
    FogDrawer = 70,
    MonsterKneeJuggle = 71,
    LumberTumbler = 72,
    LettuceLion = 73,
    SnowBrawl = 74,
    BunnyMoney = 75
};

class GameIdMethods {
public:
    // Every member, in ascending value order.
    static std::span<const GameId> AllValues();
    // The member name; for a value outside the enumeration, its number as text.
    static std::string Name(GameId id);
    // The English display name; the member name where there is none (and the number as text
    // for a value outside the enumeration).
    static std::string DisplayName(GameId id);
    // The member whose name equals `text` exactly (case-sensitive).
    static std::optional<GameId> StringToGameId(std::string_view text);
    static bool IsDefined(GameId id);
    // False only for Placeholder and MiniGameCollection.
    static bool RequiresCameraPermissions(GameId id);
    // No game supports setup recordings.
    static bool IsSetupRecordingSupported(GameId id);
};

}  // namespace Fizzmoor::Common
