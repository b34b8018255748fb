/*
 * Checks a conveyor belt's speed curve, the way it carries a crate through 2D physics, and the
 * life of its looping sound. Build loads a fresh scene with a belt and a crate and fills the
 * pointers the tests read, so it has to run first. The speed test asks CalculateSpeed directly,
 * with start times chosen to land on a given share of the game. The other two tests hand a config
 * to SetStart and run engine frames before they read positions or the audio source.
 */
#include "minigames/common/ConveyorBelt.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/testing/TestEngine.h"
#include "engine/time/Time.h"

#include <gtest/gtest.h>

#include <vector>

namespace Fizzmoor::Common {
namespace {

class ConveyorBeltTest : public ::testing::Test {
protected:
    // The 2D physics settings are static and outlive a fixture, so they are reset on both sides of
    // each test: no test inherits changed settings or leaves its own behind.
    ConveyorBeltTest() { engine::Physics2D::ResetSettings(); }
    ~ConveyorBeltTest() override { engine::Physics2D::ResetSettings(); }

    // A belt 12 wide at the origin with a crate resting on it.
    void Build() {
        engine.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& beltObject = scene.CreateGameObject("Belt");
            beltObject.AddComponent<engine::Rigidbody2D>().SetBodyType(engine::RigidbodyType2D::Kinematic);
            auto& shape = beltObject.AddComponent<engine::BoxCollider2D>();
            shape.SetSize({12.0f, 0.5f});
            shape.SetFriction(1.0f);
            belt = &beltObject.AddComponent<ConveyorBelt>();
            belt->mAudioPlayer = &beltObject.AddComponent<engine::AudioSource>();
            // 4800 mono samples at 48000 Hz last 0.1 s, so a sound still playing many frames later
            // must be looping.
            belt->loopingBgSound = engine::AudioClip::Create("belt", std::vector<float>(4800, 0.1f), 1, 48000);

            engine::GameObject& crate = scene.CreateGameObject("Crate");
            // The belt's top is at 0.5 / 2 = 0.25 and the crate's half height is 0.5, so a centre
            // at 0.75 puts the crate exactly on the surface.
            crate.transform().SetPosition({0.0f, 0.75f, 0.0f});
            // With rotation frozen the crate cannot tip, so its change in x measures the carrying
            // alone.
            crate.AddComponent<engine::Rigidbody2D>().SetFreezeRotation(true);
            crate.AddComponent<engine::BoxCollider2D>().SetSize({1.0f, 1.0f});
            crateObject = &crate;
        });
        engine.RunFrames(30);  // the crate settles
    }

    engine::testing::TestEngine engine;
    ConveyorBelt* belt = nullptr;
    engine::GameObject* crateObject = nullptr;
};

// One point on the speed curve. The share may be below 0 or above 1, which checks that the curve
// is clamped at both ends.
struct SpeedCase {
    ConveyorVelocityEasing easing;
    double elapsedShare;  // of the game's duration
    float speed;
};

TEST_F(ConveyorBeltTest, SpeedRisesFromMinimumToMaximumByItsEasing) {
    Build();
    // The range is 5.94 - 1.89 = 4.05. Halfway, the cubic gives 1 - 0.5^3 = 0.875, so 1.89 + 3.54
    // = 5.43. The sine at a quarter gives (1 - cos(pi / 4)) / 2 = 0.1464, and at a half exactly
    // 0.5, which is the middle speed 3.915.
    const std::vector<SpeedCase> cases{
        {ConveyorVelocityEasing::EaseOutCubic, 0.0, 1.89f},
        {ConveyorVelocityEasing::EaseOutCubic, 0.5, 1.89f + 4.05f * 0.875f},
        {ConveyorVelocityEasing::EaseOutCubic, 1.0, 5.94f},
        {ConveyorVelocityEasing::EaseOutCubic, 2.0, 5.94f},  // after the game's length it stays at the top
        {ConveyorVelocityEasing::EaseOutCubic, -1.0, 1.89f},  // before its start it stays at the bottom
        {ConveyorVelocityEasing::EaseInOutSine, 0.0, 1.89f},
        {ConveyorVelocityEasing::EaseInOutSine, 0.25, 1.89f + 4.05f * 0.1464466f},
        {ConveyorVelocityEasing::EaseInOutSine, 0.5, 3.915f},
        {ConveyorVelocityEasing::EaseInOutSine, 1.0, 5.94f},
    };
    for (const SpeedCase& c : cases) {
        belt->easing = c.easing;
        ConveyorBeltConfig config;
        config.gameDuration = 40;
        // Moves the start instead of running frames: a share of 0.5 puts it 20 s in the past, and
        // -1 puts it 40 s in the future.
        config.startTime = engine::Time::time() - c.elapsedShare * config.gameDuration;
        EXPECT_NEAR(belt->CalculateSpeed(config), c.speed, 1e-4f)
            << "easing " << static_cast<int>(c.easing) << " at " << c.elapsedShare;
    }
    // A zero duration has no share to compute, so this case pins the result to the maximum.
    ConveyorBeltConfig none;
    none.gameDuration = 0;
    EXPECT_FLOAT_EQ(belt->CalculateSpeed(none), 5.94f) << "a game without length runs at full speed";
}

TEST_F(ConveyorBeltTest, CarriesWhatRestsOnItAwayFromItsPlayersSide) {
    for (int player : {0, 1}) {
        Build();
        const float before = crateObject->transform().position().x;
        engine.RunFrames(60);
        EXPECT_NEAR(crateObject->transform().position().x, before, 1e-3f) << "still until started";
        ConveyorBeltConfig config;
        config.startTime = engine::Time::time();
        // One second is 0.001 of this length. Even the fast-starting cubic adds only about 4.05 x
        // 0.003 = 0.012 to the speed by then.
        config.gameDuration = 1000;  // about minSpeed for the whole test
        config.playerIndex = player;
        config.playSfx = false;
        belt->SetStart(config);
        engine.RunFrames(60);  // one second
        const float moved = crateObject->transform().position().x - before;
        if (player == 0) {
            // At about 1.89 units a second the crate should move a little under 1.9 in the second;
            // the bounds leave room for it to get up to speed.
            EXPECT_GT(moved, 1.2f) << "player 0's belt carries to the right";
            EXPECT_LT(moved, 2.2f);
        } else {
            EXPECT_LT(moved, -1.2f) << "the other belt carries to the left";
            EXPECT_GT(moved, -2.2f);
        }
        EXPECT_NEAR(belt->transform().position().x, 0.0f, 0.05f) << "the belt itself stays in place";
        EXPECT_NEAR(belt->currentAnimationSpeed, 1.0f, 0.01f);
    }
}

TEST_F(ConveyorBeltTest, BeltSoundLoopsForTheGameAndStopsAfterIt) {
    Build();
    ConveyorBeltConfig config;
    config.startTime = engine::Time::time();
    config.gameDuration = 2;
    config.playSfx = true;
    belt->SetStart(config);
    // Read without running a frame, so SetStart itself has to start the sound.
    EXPECT_TRUE(belt->mAudioPlayer->isPlaying());
    EXPECT_TRUE(belt->mAudioPlayer->loop());
    EXPECT_EQ(belt->mAudioPlayer->clip(), belt->loopingBgSound);
    // At 60 frames a second this is about 1.83 s, just short of the 2 s game; the 20 frames
    // further down bring it to about 2.17 s, just past it.
    engine.RunFrames(110);
    EXPECT_TRUE(belt->mAudioPlayer->isPlaying());
    EXPECT_GE(belt->mAudioPlayer->pitch(), 1.0f);
    engine.RunFrames(20);
    EXPECT_FALSE(belt->mAudioPlayer->isPlaying()) << "stopped once the game's length has passed";

    // A new scene gives a new audio source, so the silence checked below is not left over from the
    // stop above.
    Build();
    config.playSfx = false;
    belt->SetStart(config);
    EXPECT_FALSE(belt->mAudioPlayer->isPlaying());
}

}  // namespace
}  // namespace Fizzmoor::Common
