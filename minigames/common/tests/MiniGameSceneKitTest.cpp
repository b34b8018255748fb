/*
 * Checks that the scene kit builds a game that can run from start to result, and that its particle
 * bursts behave. Load builds the kit's scene without a setup screen, and the tests then run frames
 * of 1/60 s until the core reaches the state they wait for. The particle tests place bursts in
 * plain scenes of their own. The fixture sends analytics to a recording service and files to a
 * scratch folder, so a run leaves neither behind.
 */
#include "minigames/common/MiniGameSceneKit.h"

#include "buildingblocks/followers/PoseFollower.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/core/GameObject.h"
#include "engine/testing/TestEngine.h"
#include "foundation/analytics/AnalyticsManager.h"
#include "gameruntime/core/PartyGameCore.h"
#include "gameruntime/definitions/CustomLabel.h"
#include "gameruntime/scores/BazaarPartyScoreController.h"
#include "gameruntime/scores/PointsScore.h"
#include "gameruntime/scores/TimeController.h"
#include "gameruntime/sessions/BazaarPartyGameSessionController.h"
#include "minigames/common/ParticleDots.h"
#include "platform/analytics/IProductAnalyticsService.h"
#include "platform/analytics/RecordingProductAnalytics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace Fizzmoor::Common {
namespace {

using CustomKey = CustomLabel::Key;
constexpr double kMiniGameSceneKitFrame = 1.0 / 60.0;

class MiniGameSceneKitTest : public ::testing::Test {
protected:
    MiniGameSceneKitTest() {
        // The current service and the manager's state are static, so they are set here and cleared
        // in the destructor; otherwise the next test would start with this one's.
        platform::IProductAnalyticsService::SetCurrent(analytics);
        AnalyticsManager::ResetState();
    }
    ~MiniGameSceneKitTest() override {
        AnalyticsManager::ResetState();
        platform::IProductAnalyticsService::SetCurrent(nullptr);
    }

    // A scene of the kit alone, with nobody in view and no setup screen, so play starts at once.
    MiniGameScene Load(std::function<void(MiniGameScene&)> addGame = {}, bool timerRunsGameLength = true) {
        MiniGameSceneOptions options;
        options.timerRunsGameLength = timerRunsGameLength;
        options.gameId = GameId::NailedIt;
        options.logName = "KitGame";
        options.input.posesFile = "assets/poses/no-such-recording.json";
        options.withSetupScreen = false;
        MiniGameScene built;
        engine.LoadScene([&](engine::Scene& scene) {
            built = MiniGameSceneKit::Build(scene, options);
            if (addGame) addGame(built);
        });
        return built;
    }

    // Points the data and cache folders at a temporary place. The process id in the name keeps
    // test processes running side by side apart, and removing the folder first clears what an
    // earlier process with the same id may have left.
    struct ScratchFolders {
        ScratchFolders() {
            root = std::filesystem::temp_directory_path() / ("jh_kit_" + std::to_string(::getpid()));
            std::filesystem::remove_all(root);
            // The last argument, 1, replaces a value already in the environment, so a developer's
            // own folders are not used.
            setenv("JH_DATA_DIR", (root / "data").c_str(), 1);
            setenv("JH_CACHE_DIR", (root / "cache").c_str(), 1);
        }
        ~ScratchFolders() { std::filesystem::remove_all(root); }
        std::filesystem::path root;
    };

    std::shared_ptr<platform::RecordingProductAnalytics> analytics = std::make_shared<platform::RecordingProductAnalytics>();
    // Declared before the engine on purpose: members are built in order and destroyed in reverse,
    // so the folders are set before the engine starts and deleted after it has gone.
    ScratchFolders folders;
    engine::testing::TestEngine engine;
};

TEST_F(MiniGameSceneKitTest, WiresTheCoreToTheSessionAndItsDefinition) {
    MiniGameScene scene = Load();
    ASSERT_NE(scene.core, nullptr);
    ASSERT_TRUE(scene.core->activity);
    EXPECT_EQ(scene.core->activity->id, GameId::NailedIt);
    // Compares addresses: the core has to refer to the very objects the kit hands back, not to
    // others of the same type.
    EXPECT_EQ(scene.core->sessionController.get(), scene.session);
    EXPECT_EQ(scene.core->detectionManager.get(), scene.detection);
    EXPECT_EQ(scene.session->leftScoreController.get(), scene.scores[0]);
    EXPECT_EQ(scene.session->rightScoreController.get(), scene.scores[1]);
    // With one shared controller, both players would score into the same total.
    EXPECT_NE(scene.scores[0], scene.scores[1]);
    ASSERT_NE(scene.timer, nullptr);
    EXPECT_NE(scene.core->recordingManager.get(), nullptr);
    EXPECT_NE(scene.core->thumbnailCapturer.get(), nullptr);
}

// Each player's follower carries the body points labelled with the player and the body key; the
// wrists are the hands too.
TEST_F(MiniGameSceneKitTest, EveryBodyPointIsLabelledWithItsPlayerAndKey) {
    MiniGameScene scene = Load();
    // The second key differs from the first only for the wrists, which must also answer to the
    // hand label; elsewhere a point is checked for its own key.
    const struct {
        CustomKey key;
        CustomKey alsoLabelled;
    } cases[] = {{CustomKey::Nose, CustomKey::Nose},         {CustomKey::Chest, CustomKey::Chest},           {CustomKey::RightWrist, CustomKey::RightHand},
                 {CustomKey::LeftWrist, CustomKey::LeftHand}, {CustomKey::RightKnee, CustomKey::RightKnee}, {CustomKey::LeftAnkle, CustomKey::LeftAnkle},
                 {CustomKey::RightEar, CustomKey::RightEar},  {CustomKey::LeftShoulder, CustomKey::LeftShoulder}};
    for (int player = 0; player < 2; ++player) {
        PoseFollower* follower = scene.followers[static_cast<size_t>(player)];
        ASSERT_NE(follower, nullptr);
        EXPECT_EQ(follower->poseIndex, player);
        EXPECT_EQ(follower->poseNodes.size(), 18u);
        for (const auto& c : cases) {
            engine::GameObject* node = follower->GetPoseNodeObject(c.key);
            ASSERT_NE(node, nullptr) << player << " " << static_cast<int>(c.key);
            auto* label = node->GetComponent<CustomLabel>();
            ASSERT_NE(label, nullptr);
            EXPECT_TRUE(label->HasLabel(player == 0 ? CustomKey::Player1 : CustomKey::Player2));
            // Checked both ways, because a point labelled for both players would pass the line
            // above.
            EXPECT_FALSE(label->HasLabel(player == 0 ? CustomKey::Player2 : CustomKey::Player1));
            EXPECT_TRUE(label->HasLabel(c.alsoLabelled));
        }
    }
}

// The HUD timer runs the core's game length from the start of play; the core's own countdown ends
// the game, and the result names the winner.
TEST_F(MiniGameSceneKitTest, TheTimerRunsTheGameLengthAndTheGameEndsWithItsResult) {
    std::shared_ptr<PointsScore> score = std::make_shared<PointsScore>(1, false);
    MiniGameScene scene = Load();
    EXPECT_EQ(scene.timer->state, TimeController::TimeState::Initializing);
    ASSERT_TRUE(engine.RunUntil([&] { return scene.core->state.Value() == GameState::Playing; }, 600, kMiniGameSceneKitFrame));
    // One more frame gives the timer time to react to the change to Playing.
    engine.RunFrames(1, kMiniGameSceneKitFrame);
    EXPECT_EQ(scene.timer->state, TimeController::TimeState::Running);
    EXPECT_EQ(scene.timer->totalTime, scene.core->GameDuration());
    scene.scores[1]->SetScore(score, true);
    score->UpdateValueByDelta(2);
    // The score object is changed first and then passed to the controller, whose new total is
    // logged as "0 - 2": the left player still has nothing.
    scene.scores[1]->UpdateScore(score);
    EXPECT_TRUE(engine.log().Contains("KitGame: score 0 - 2"));
    // 2400 frames are 40 s of game time, so the game length has to be shorter than that.
    ASSERT_TRUE(engine.RunUntil([&] { return scene.core->state.Value() == GameState::Ending; }, 60 * 40, kMiniGameSceneKitFrame));
    // The recording's file is finished on its worker before the game has ended.
    for (int i = 0; i < 1'000'000 && scene.core->state.Value() != GameState::Ended; ++i) {
        engine.RunFrames(1, kMiniGameSceneKitFrame);
        // Frames advance game time without waiting for real time, so the loop yields to let the
        // worker thread get on. The cap on the loop ends the test with a failure instead of a hang
        // if the game does not finish.
        std::this_thread::yield();
    }
    ASSERT_EQ(scene.core->state.Value(), GameState::Ended);
    // Index 1 holds the 2 points, and the log counts players from 1.
    EXPECT_TRUE(engine.log().Contains("KitGame: game over, 0 to 2, winner Player 2"));
}

// A game with a countdown of its own starts the timer; the time-up handler runs once, at zero.
TEST_F(MiniGameSceneKitTest, AGameStartsItsOwnCountdownAndHearsItsTimeUpOnce) {
    int timesUp = 0;
    // Passing false keeps the kit from starting the timer, so it still waits in Initializing once
    // play has begun.
    MiniGameScene scene = Load([&](MiniGameScene& built) { built.OnTimesUp([&timesUp] { ++timesUp; }); }, false);
    ASSERT_TRUE(engine.RunUntil([&] { return scene.core->state.Value() == GameState::Playing; }, 600, kMiniGameSceneKitFrame));
    engine.RunFrames(1, kMiniGameSceneKitFrame);
    EXPECT_EQ(scene.timer->state, TimeController::TimeState::Initializing) << "left to the game";
    scene.timer->StartTimer(3);
    // The countdown is 3 s: 120 frames reach 2 s with no call, and 70 more reach about 3.17 s,
    // just past zero. The last 120 give a repeated call two more seconds to show up.
    engine.RunFrames(60 * 2, kMiniGameSceneKitFrame);
    EXPECT_EQ(timesUp, 0);
    engine.RunFrames(70, kMiniGameSceneKitFrame);
    EXPECT_EQ(timesUp, 1);
    engine.RunFrames(120, kMiniGameSceneKitFrame);
    EXPECT_EQ(timesUp, 1);
}

TEST_F(MiniGameSceneKitTest, AParticleBurstBurstsOnceWhereItIsPutAndGoes) {
    const ParticleBurstOptions options{.color = engine::Color::FromBytes(255, 0, 0),
                                       .count = 9,
                                       .lifetime = {0.4f, 0.5f},
                                       .speed = {2.0f, 3.0f},
                                       .size = {0.1f, 0.2f},
                                       .gravity = 1.0f,
                                       .radius = 0.25f,
                                       .order = 23};
    engine::GameObject* burst = nullptr;
    engine.LoadScene([&](engine::Scene& scene) {
        // The last argument is the time in seconds after which the object goes. It is as long as
        // the longest particle lifetime, so no particle is cut off.
        burst = &engine::Instantiate(MiniGameSceneKit::ParticleBurstPrefab("Sparks", options, 0.5), scene,
                                     glm::vec3(2.0f, 3.0f, 0.0f));
    });
    engine.RunFrames(1, kMiniGameSceneKitFrame);
    // Exactly one system is found, so the prefab the burst was copied from is not counted.
    ASSERT_EQ(engine.scenes().FindAll<engine::ParticleSystem>(false).size(), 1u);
    auto* system = engine.scenes().FindFirst<engine::ParticleSystem>(false);
    EXPECT_EQ(system->gameObject().name(), "Sparks");
    ASSERT_NE(system->GetComponent<ParticleDots>(), nullptr);
    EXPECT_EQ(system->GetComponent<ParticleDots>()->sortingOrder, 23);
    ASSERT_EQ(system->particleCount(), 9) << "the whole burst at once";
    for (const engine::Particle& particle : system->particles()) {
        // Bytes become shares of 1, so 255 reads as 1.0, and a colour given without alpha is
        // opaque.
        EXPECT_EQ(particle.startColor, glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
        EXPECT_GE(particle.startSize, 0.1f);
        EXPECT_LE(particle.startSize, 0.2f);
        EXPECT_GE(particle.startLifetime, 0.4f);
        EXPECT_LE(particle.startLifetime, 0.5f);
        const glm::vec3 at = system->WorldPosition(particle);
        // A particle starts at most 0.25 from the point and in one frame flies at most 3 / 60 =
        // 0.05 further, so with the tolerance the limit is about 0.301.
        EXPECT_LT(std::hypot(at.x - 2.0f, at.y - 3.0f), 0.25f + 3.0f * static_cast<float>(kMiniGameSceneKitFrame) + 1e-3f) << "from the point";
        EXPECT_FLOAT_EQ(at.z, 0.0f);
    }
    // 21 frames have now run, 0.35 s, less than the shortest lifetime of 0.4 s. All nine must
    // still be there, and a tenth would mean a second burst.
    engine.RunFrames(20, kMiniGameSceneKitFrame);
    EXPECT_EQ(system->particleCount(), 9) << "one burst, no more emitted";
    // Brings the total to 33 frames, 0.55 s, past the object's 0.5 s.
    engine.RunFrames(12, kMiniGameSceneKitFrame);
    EXPECT_TRUE(engine.scenes().FindAll<engine::ParticleSystem>(false).empty()) << "the burst object goes after its time";
}

TEST_F(MiniGameSceneKitTest, AParticleBurstKeptOnAnObjectWaitsForPlay) {
    engine::ParticleSystem* system = nullptr;
    engine.LoadScene([&](engine::Scene& scene) {
        // Added to an object of the scene with no time to live, so it can be kept and played when
        // a hit happens.
        system = &MiniGameSceneKit::AddParticleBurst(scene.CreateGameObject("Hit"), {.count = 5, .playOnAwake = false});
    });
    // Frames run before Play, to show that loading the scene alone emits nothing.
    engine.RunFrames(10, kMiniGameSceneKitFrame);
    EXPECT_EQ(system->particleCount(), 0);
    system->Play();
    engine.RunFrames(1, kMiniGameSceneKitFrame);
    EXPECT_EQ(system->particleCount(), 5);
    // A full second, longer than the default lifetime, so all five particles are gone while the
    // system itself is still found.
    engine.RunFrames(60, kMiniGameSceneKitFrame);
    EXPECT_EQ(system->particleCount(), 0) << "the particles' lifetimes end";
    EXPECT_NE(engine.scenes().FindFirst<engine::ParticleSystem>(false), nullptr) << "the object stays";
}

}  // namespace
}  // namespace Fizzmoor::Common
