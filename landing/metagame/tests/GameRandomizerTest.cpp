/*
 * Checks the weighted draw of games and the way weights fall after a play and recover between
 * matches. The randomizer keeps its list of entries in static state, so the fixture resets it
 * around each test. A test first hands its games to InitRandomizerWithGames, then draws from a
 * subset or changes weights, and reads the entries back in the order the games were given. Tests
 * that count random draws seed the engine's generator first, which makes their counts repeatable.
 */
#include "landing/metagame/GameRandomizer.h"

#include "engine/base/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/testing/TestEngine.h"
#include "foundation/devtools/DebugOptions.h"
#include "platform/devicestatus/FakeDeviceStatus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace Fizzmoor::Common {
namespace {

// Games built by the fixture use this scene name by default; a game whose scene is not registered
// is left out of the draw.
constexpr const char* kRegisteredScene = "GameRandomizerTestScene";

class GameRandomizerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Nothing unregisters the scene, so a later test in the same process finds it already
        // there.
        if (!engine::SceneManager::IsRegistered(kRegisteredScene))
            engine::SceneManager::RegisterScene(kRegisteredScene, [](engine::Scene&) {});
        device = std::make_shared<platform::FakeDeviceStatus>();
        device->version = "1.9";
        platform::IDeviceStatus::SetCurrent(device);
        GameRandomizer::ResetState();
    }
    void TearDown() override {
        GameRandomizer::ResetState();
        // Debug options are global as well; a guaranteed game left behind would steer the draws of
        // the next test.
        DebugOptions::DestroyCurrent();
        platform::IDeviceStatus::SetCurrent(nullptr);
    }

    static std::shared_ptr<ActivityBase> Game(GameId id, float weight = 1.0f, std::string scene = kRegisteredScene) {
        auto game = std::make_shared<ActivityBase>();
        game->id = id;
        game->defaultWeight = weight;
        game->sceneName = std::move(scene);
        return game;
    }

    // Gives write access to the randomizer's own entry, so a test can set a weight or mark a play
    // directly. An index past the list throws from at().
    static GameRandomizer::WeightedGame* Entry(size_t index) {
        return const_cast<GameRandomizer::WeightedGame*>(&GameRandomizer::gameList().at(index));
    }

    std::shared_ptr<platform::FakeDeviceStatus> device;
};

TEST_F(GameRandomizerTest, TheWheelSplitsAtTheRunningSumsWithTheUpperEndsIncluded) {
    auto a = Game(GameId::CopyCat, 1.0f), b = Game(GameId::DeroRuri, 1.0f), c = Game(GameId::VadoZedo, 2.0f);
    GameRandomizer::InitRandomizerWithGames({a, b, c}, "FirstToFive");
    // The weights 1.0, 0.2 and 2.0 give running sums of 1.0, 1.2 and 3.2, which are the borders
    // checked below.
    Entry(1)->currentWeight = 0.2f;  // total 3.2
    std::vector<GameRandomizer::WeightedGame*> pool{Entry(0), Entry(1), Entry(2)};
    struct Case {
        float r;
        size_t expected;
    };
    // A value equal to a border belongs to the entry that ends there: 1.0 picks entry 0, the next
    // larger float picks entry 1, and 1.21 has passed 1.2 and picks entry 2.
    for (const Case& k : {Case{0.0f, 0}, Case{0.5f, 0}, Case{1.0f, 0}, Case{std::nextafter(1.0f, 2.0f), 1}, Case{1.1f, 1},
                          Case{1.2f, 1}, Case{1.21f, 2}, Case{3.2f, 2}}) {
        EXPECT_EQ(GameRandomizer::WalkWheel(pool, k.r), pool[k.expected]) << "r = " << k.r;
    }
    EXPECT_EQ(GameRandomizer::WalkWheel({}, 0.0f), nullptr);
}

TEST_F(GameRandomizerTest, DrawsFollowTheWeightsAndStayInsideTheSubset) {
    auto a = Game(GameId::CopyCat, 1.0f), b = Game(GameId::DeroRuri, 3.0f), outside = Game(GameId::VadoZedo, 5.0f);
    GameRandomizer::InitRandomizerWithGames({a, b, outside}, "FirstToFive");
    engine::Random::InitState(1234);
    std::map<GameId, int> counts;
    for (int i = 0; i < 4000; ++i) counts[GameRandomizer::SelectRandomGameFromSubset({a, b})->game->id]++;
    EXPECT_EQ(counts.count(GameId::VadoZedo), 0u);
    // Within the subset the weights are 1 and 3, so the second game should take 3 / 4 of the
    // draws. Over 4000 draws the standard deviation is about 0.007, which leaves the 0.03
    // tolerance wide enough.
    EXPECT_NEAR(counts[GameId::DeroRuri] / 4000.0, 0.75, 0.03);
}

TEST_F(GameRandomizerTest, SingleEmptyAndForeignPools) {
    auto a = Game(GameId::CopyCat), b = Game(GameId::DeroRuri), stranger = Game(GameId::VadoZedo);
    GameRandomizer::InitRandomizerWithGames({a, b}, "FirstToFive");
    for (int i = 0; i < 20; ++i) EXPECT_EQ(GameRandomizer::SelectRandomGameFromSubset({b})->game, b);
    EXPECT_EQ(GameRandomizer::SelectRandomGameFromSubset({}), nullptr);
    EXPECT_EQ(GameRandomizer::SelectRandomGameFromSubset({stranger}), nullptr) << "a game without an entry is never drawn";
}

TEST_F(GameRandomizerTest, AGameWithoutARegisteredSceneIsNeverDrawn) {
    // The two games without a usable scene carry 200 of the 200.1 total weight. If they took part,
    // the playable game would win about one draw in 2000, so 50 wins in a row show that they are
    // filtered out.
    auto playable = Game(GameId::CopyCat, 0.1f), missing = Game(GameId::DeroRuri, 100.0f, "NoSuchSceneInThisBuild"),
         unnamed = Game(GameId::VadoZedo, 100.0f, "");
    GameRandomizer::InitRandomizerWithGames({playable, missing, unnamed}, "FirstToFive");
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(GameRandomizer::SelectRandomGameFromSubset({playable, missing, unnamed})->game, playable);
    EXPECT_EQ(GameRandomizer::SelectRandomGameFromSubset({missing, unnamed}), nullptr);
}

TEST_F(GameRandomizerTest, TheGuaranteedGameWinsOnlyInsideTheSubset) {
    auto a = Game(GameId::CopyCat), b = Game(GameId::DeroRuri), c = Game(GameId::VadoZedo);
    GameRandomizer::InitRandomizerWithGames({a, b, c}, "FirstToFive");
    DebugOptions::CreateCurrent().guaranteedGame = GameId::DeroRuri;
    for (int i = 0; i < 20; ++i) EXPECT_EQ(GameRandomizer::SelectRandomGameFromSubset({a, b, c})->game, b);
    // The guaranteed game is not in this subset, so the draw must fall back to the weights, and
    // both remaining games have to turn up.
    engine::Random::InitState(7);
    std::map<GameId, int> counts;
    for (int i = 0; i < 200; ++i) counts[GameRandomizer::SelectRandomGameFromSubset({a, c})->game->id]++;
    EXPECT_GT(counts[GameId::CopyCat], 0);
    EXPECT_GT(counts[GameId::VadoZedo], 0);
}

TEST_F(GameRandomizerTest, RecoverySequenceAfterPlays) {
    auto a = Game(GameId::CopyCat);
    GameRandomizer::InitRandomizerWithGames({a}, "FirstToFive");
    GameRandomizer::IncreaseRandomnessWeightForAllGames();
    EXPECT_FLOAT_EQ(Entry(0)->currentWeight, 1.0f) << "recovery never exceeds the base weight";
    // The second call changes nothing, because an entry drops once until the next recovery: 1.0
    // becomes 0.2 and stays there.
    Entry(0)->DecreaseRandomnessWeight();
    Entry(0)->DecreaseRandomnessWeight();  // once per recovery step
    EXPECT_FLOAT_EQ(Entry(0)->currentWeight, 0.2f);
    std::vector<float> seen;
    // Each pass stands for the start of one match. Recovery adds 0.2, so 0.2 climbs to 1.0 in four
    // matches and is capped there in the fifth.
    for (int match = 0; match < 5; ++match) {
        GameRandomizer::InitRandomizerWithGames({a}, "FirstToFive");  // same meta game keeps the weights
        GameRandomizer::IncreaseRandomnessWeightForAllGames();
        seen.push_back(Entry(0)->currentWeight);
    }
    std::vector<float> expected{0.4f, 0.6f, 0.8f, 1.0f, 1.0f};
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(seen[i], expected[i], 1e-6f) << "match " << i + 1;

    // Played in two consecutive matches: 1 -> 0.2 -> 0.4 (next start) -> 0.1.
    Entry(0)->DecreaseRandomnessWeight();
    EXPECT_NEAR(Entry(0)->currentWeight, 0.2f, 1e-6f);
    GameRandomizer::IncreaseRandomnessWeightForAllGames();
    EXPECT_NEAR(Entry(0)->currentWeight, 0.4f, 1e-6f);
    Entry(0)->DecreaseRandomnessWeight();
    EXPECT_FLOAT_EQ(Entry(0)->currentWeight, 0.1f);
}

TEST_F(GameRandomizerTest, AnotherMetaGameRebuildsAtBaseWeights) {
    auto a = Game(GameId::CopyCat);
    GameRandomizer::InitRandomizerWithGames({a}, "FirstToFive");
    Entry(0)->DecreaseRandomnessWeight();
    GameRandomizer::InitRandomizerWithGames({a}, "QuickDemo");
    EXPECT_FLOAT_EQ(Entry(0)->currentWeight, 1.0f);
    EXPECT_FALSE(Entry(0)->isPlayed);
    // Returning to the first name also starts at the base weight, so the lowered weights were
    // dropped by the switch and not stored per name.
    GameRandomizer::InitRandomizerWithGames({a}, "FirstToFive");
    EXPECT_FLOAT_EQ(Entry(0)->currentWeight, 1.0f);
}

TEST_F(GameRandomizerTest, TheVersionBoostRunsUpToAndIncludingItsVersion) {
    struct Case {
        const char* appVersion;
        float expectedBase;
    };
    // Versions compare number by number, so 1.9 lies below 1.10 although it sorts after it as
    // text, and 1.10.0 counts as equal to 1.10. An active boost doubles the base weight.
    for (const Case& c : {Case{"1.9", 2.0f}, Case{"1.10", 2.0f}, Case{"1.10.0", 2.0f}, Case{"1.11", 1.0f}}) {
        device->version = c.appVersion;
        auto boosted = Game(GameId::CopyCat);
        boosted->hasSpecialBoost = true;
        boosted->boostUntilVersion = "1.10";
        // Without the reset, the same meta game name would keep the entry built for the previous
        // version.
        GameRandomizer::ResetState();
        GameRandomizer::InitRandomizerWithGames({boosted}, "FirstToFive");
        EXPECT_FLOAT_EQ(Entry(0)->currentWeight, c.expectedBase) << c.appVersion;
        Entry(0)->DecreaseRandomnessWeight();
        // Drop and recovery scale with the base: a boosted game goes from 2.0 to 0.4 and then to
        // 0.8.
        EXPECT_NEAR(Entry(0)->currentWeight, 0.2f * c.expectedBase, 1e-6f) << c.appVersion;
        GameRandomizer::IncreaseRandomnessWeightForAllGames();
        EXPECT_NEAR(Entry(0)->currentWeight, 0.4f * c.expectedBase, 1e-6f) << c.appVersion;
    }
}

}  // namespace
}  // namespace Fizzmoor::Common
