/*
 * Checks the clouds and the obstacle, each in a small scene of its own. The cloud test starts the
 * spawning and steps frames past each due time, then ends the game and makes sure that nothing is
 * left or added. The obstacle test switches the core to Playing and hands contacts straight to the
 * behaviour, so no physics collision is needed.
 */
#include "minigames/chopperrace/ForegroundObjectBehavior.h"
#include "minigames/chopperrace/SkyObjectScript.h"

#include "engine/anim/ParticleSystem.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/Collision2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/testing/TestEngine.h"
#include "gameruntime/core/PartyGameCore.h"
#include "minigames/common/SynthTones.h"

#include <gtest/gtest.h>

namespace Fizzmoor::ChopperRace {
namespace {

using Fizzmoor::Common::GameState;

// Frames last 0.02 s, so the frame counts below divide by 50 to give seconds.
constexpr double kSkyAndObstacleFrame = 1.0 / 50.0;

class SkyObjectScriptTest : public ::testing::Test {
protected:
    SkyObjectScriptTest() {
        // A fixed seed makes the batch size, places and scales the same on every run.
        engine::Random::InitState(5);
        engine.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& cameraObject = scene.CreateGameObject("Main Camera");
            // With a half height of 5.4 around y = 5.4, the picture covers world heights 0 to
            // 10.8.
            cameraObject.transform().SetPosition({0.0f, 5.4f, -10.0f});
            camera = &cameraObject.AddComponent<engine::Camera>();
            camera->orthographic = true;
            camera->orthographicSize = 5.4f;
            sky = &scene.CreateGameObject("Sky").AddComponent<SkyObjectScript>();
            sky->mainCamera = camera;
            sky->cloudObjectTemplate = engine::Prefab{"Cloud", [](engine::GameObject& root) {
                // A kinematic body is not pulled down by gravity, so a cloud keeps the velocity it
                // was given.
                root.AddComponent<engine::Rigidbody2D>().SetBodyType(engine::RigidbodyType2D::Kinematic);
            }};
        });
        engine.RunFrames(1, kSkyAndObstacleFrame);
    }

    // Counts the references whose cloud still exists. The list keeps its entries after clouds are
    // destroyed, so its size alone says nothing about that.
    int Live() {
        int n = 0;
        for (auto& cloud : sky->spawnedClouds) n += cloud ? 1 : 0;
        return n;
    }

    engine::testing::TestEngine engine;
    engine::Camera* camera = nullptr;
    SkyObjectScript* sky = nullptr;
};

TEST_F(SkyObjectScriptTest, AnInitialBatchThenOneCloudFromTheLeftAfterOneSecondAndEveryFiveSeconds) {
    sky->StartSpawningClouds();
    // The batch is made within the call, so it can be counted before any frame adds a repeating
    // cloud.
    const int batch = static_cast<int>(sky->spawnedClouds.size());
    EXPECT_GE(batch, 10);
    EXPECT_LE(batch, 24);
    const float leftEdge = camera->ScreenToWorldPoint({0.0f, 0.0f, 10.0f}).x;
    const float middleY = camera->ScreenToWorldPoint({0.0f, camera->pixelHeight() * 0.5f, 10.0f}).y;
    for (auto& cloud : sky->spawnedClouds) {
        const glm::vec3 scale = cloud->transform().localScale();
        EXPECT_GE(scale.x, 0.05f);
        EXPECT_LE(scale.x, 0.15f);
        // Heights are drawn from 650 up on a screen 1080 high, so each lies above the middle at
        // 540.
        EXPECT_GT(cloud->transform().position().y, middleY) << "clouds fill the upper part of the sky";
        EXPECT_EQ(cloud->GetComponent<engine::Rigidbody2D>()->velocity(), glm::vec2(0.05f, 0.0f));
    }
    // 51 frames are 1.02 s, just past the first repeat at 1 s.
    engine.RunFrames(51, kSkyAndObstacleFrame);
    ASSERT_EQ(static_cast<int>(sky->spawnedClouds.size()), batch + 1);
    EXPECT_LT(sky->spawnedClouds.back()->transform().position().x, leftEdge) << "just off the left edge";
    // 250 more frames bring the time to 6.02 s, just past the second repeat at 6 s.
    engine.RunFrames(250, kSkyAndObstacleFrame);
    EXPECT_EQ(static_cast<int>(sky->spawnedClouds.size()), batch + 2);
    sky->EndGame();
    // Ten seconds would hold two more repeats, so an unchanged list size shows that the repeat was
    // cancelled.
    engine.RunFrames(500, kSkyAndObstacleFrame);
    EXPECT_EQ(Live(), 0);
    EXPECT_EQ(static_cast<int>(sky->spawnedClouds.size()), batch + 2) << "no cloud after the end";
}

TEST(ForegroundObjectBehaviourTest, HiddenUntilPlayThenEachContactBurstsAndClangsAtARandomPitch) {
    engine::testing::TestEngine engine;
    Fizzmoor::Common::PartyGameCore* core = nullptr;
    ForegroundObjectBehavior* tower = nullptr;
    std::vector<engine::GameObject*> bursts;
    engine.LoadScene([&](engine::Scene& scene) {
        // The name has to equal kCoreObjectName, by which the obstacle looks up the core.
        core = &scene.CreateGameObject("PartyGameCore").AddComponent<Fizzmoor::Common::PartyGameCore>();
        auto activity = std::make_shared<ActivityBase>();
        activity->enableTimeLimit = false;
        core->activity = activity;
        engine::GameObject& object = scene.CreateGameObject("Tower");
        object.AddComponent<engine::BoxCollider2D>();
        object.AddComponent<engine::AudioSource>();
        tower = &object.AddComponent<ForegroundObjectBehavior>();
        tower->towerHitSfx = Fizzmoor::Common::SynthTones::Hit();
        tower->hitEffectScale = 0.5f;
        tower->hitEffect = engine::Prefab{"Burst", [&](engine::GameObject& root) {
            // With automatic play off, a playing burst proves that the behaviour started it.
            root.AddComponent<engine::ParticleSystem>().main.playOnAwake = false;
            bursts.push_back(&root);
        }};
    });
    engine.RunFrames(2, kSkyAndObstacleFrame);
    EXPECT_FALSE(tower->gameObject().activeSelf());
    core->state = GameState::Playing;
    engine.RunFrames(1, kSkyAndObstacleFrame);
    ASSERT_TRUE(tower->gameObject().activeSelf());
    // The pitch is random, so its range is checked over many contacts, each at its own point to
    // show that the burst follows it.
    for (int i = 0; i < 20; ++i) {
        engine::Collision2D contact;
        contact.contacts.push_back(engine::ContactPoint2D{});
        contact.contacts.back().point = {1.0f + float(i), 2.0f};
        tower->OnContactBegan2D(contact);
        ASSERT_EQ(bursts.size(), size_t(i + 1));
        EXPECT_EQ(bursts.back()->transform().position(), glm::vec3(1.0f + float(i), 2.0f, 0.0f));
        EXPECT_FLOAT_EQ(bursts.back()->transform().localScale().x, 0.5f);
        EXPECT_TRUE(bursts.back()->GetComponent<engine::ParticleSystem>()->isPlaying());
        const float pitch = tower->audioSource->pitch();
        EXPECT_GE(pitch, 0.5f);
        EXPECT_LE(pitch, 2.0f);
    }
    // Taken while the burst still exists, because the raw pointer says nothing about its end. The
    // 100 frames that follow are 2 s, longer than the burst's 1.5 s.
    engine::Ref<engine::GameObject> first(bursts.front());
    engine.RunFrames(100, kSkyAndObstacleFrame);
    EXPECT_FALSE(first) << "bursts do not pile up";
}

}  // namespace
}  // namespace Fizzmoor::ChopperRace
