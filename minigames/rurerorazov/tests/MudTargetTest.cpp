/*
 * Follows one splat through its life: the missile's flight, landing, scrubbing by labelled hands,
 * pausing and resuming, and the completion event. Build makes a fresh scene with one splat, one
 * frame launches the missile and Land lets it arrive; only then can a test scrub. Contacts are
 * made by calling the splat's overlap handlers directly with colliders from Part, so hand position
 * plays no role and the energy is an exact number. Event ids and counts gather in the fixture
 * across scenes, so tests that build more than once clear them first.
 */
#include "minigames/rurerorazov/MudTarget.h"

#include "buildingblocks/events/RBEventTrigger.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/testing/TestEngine.h"
#include "gameruntime/definitions/CustomLabel.h"
#include "gameruntime/eventbus/RBGameEventChannel.h"
#include "minigames/common/CrazyMotionAdapter.h"
#include "minigames/common/SynthLoops.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Fizzmoor::PortholePatch {
namespace {

using Fizzmoor::Common::CrazyMotionAdapter;
using Fizzmoor::Common::CustomLabel;

// 0.01 s per frame, so frame counts read as hundredths of a second.
constexpr double kMudTargetFrame = 1.0 / 100.0;

// A splat at (2, 3) with its animator, sound, missile template and both completion triggers on
// one bus; scrubbing parts are labelled colliders with an adapter whose energy the test sets.
class MudTargetTest : public ::testing::Test {
protected:
    // Subscribed once for the fixture, while Build may run several times on the same bus;
    // `published` keeps growing until a test clears it.
    MudTargetTest() {
        bus->gameEventChannel.Subscribe([this](const Common::RBGameEventChannel::EventRef& e) { published.push_back(e->eventId); });
    }

    // Each call loads a new scene and points the fixture's raw pointers at it, so pointers kept
    // from an earlier Build must not be used again. `storedKey` can be made to disagree with
    // `playerIndex`, to show which of the two decides the owner.
    void Build(int playerIndex, Common::Agent storedKey = Common::Agent::PlayerOne) {
        // The same seed every time, so the missile's random start repeats in each run.
        engine::Random::InitState(3);
        engine.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& root = scene.CreateGameObject("Splat");
            root.transform().SetPosition({2.0f, 3.0f, 0.0f});
            collider = &root.AddComponent<engine::CircleCollider2D>();
            collider->SetIsTrigger(true);
            sound = &root.AddComponent<engine::AudioSource>();
            sound->SetClip(Common::SynthLoops::Scrub());
            sound->SetPlayOnAwake(false);
            animator = &root.AddComponent<engine::Animator>();
            animator->SetController(engine::AnimatorController::Create(
                "Splat", {{MudTarget::kIsWashing, engine::AnimatorControllerParameterType::Bool}},
                {{"Loop", 1.0f, 30.0f, true, {}}, {"Exit", 1.0f, 30.0f, false, {}}},
                {{MudTarget::kLoopState, "Loop", 1.0f, ""}, {MudTarget::kExitState, "Exit", 1.0f, ""}}, {}, MudTarget::kLoopState));
            landed = &scene.CreateGameObject("Landed", &root);
            // Starts inactive, so that finding it active later proves that the splat landed.
            landed->SetActive(false);
            target = &root.AddComponent<MudTarget>();
            target->playerKey = storedKey;
            target->quadrantMetadata = {playerIndex, 0};
            target->progressAnimator = animator;
            target->exitAnimationClip = {"Exit", 1.0f, 30.0f, false, {}};
            target->enabledAfterAppearIn = landed;
            // An empty missile that only notes its own creation, which lets a test count missiles
            // and find where they start.
            target->missileAppearTemplate = engine::Prefab{"Missile", [this](engine::GameObject& missile) { missiles.push_back(&missile); }};
            // Both triggers publish on the same bus under different ids, so a completion sent for
            // the wrong player would be seen.
            for (int player = 0; player < 2; ++player) {
                auto& trigger = scene.CreateGameObject("Trigger", &root).AddComponent<Common::RBEventTrigger>();
                trigger.publishChannel = bus;
                trigger.gameEvent->eventId = player == 0 ? "One" : "Two";
                trigger.gameEvent->type = Common::TriggerType::Custom;
                (player == 0 ? target->onPlayer1Complete : target->onPlayer2Complete) = &trigger;
            }
            target->onAppearOut.Add([this](MudTarget&) { ++appearedOut; });
        });
    }

    // About 0.6 s, long enough for the flight to finish. It comes after the one frame that
    // launches the missile.
    void Land() { engine.RunFrames(int(0.6 / kMudTargetFrame), kMudTargetFrame); }

    // Makes a touching body part from its labels. Without the adapter `energy` is ignored, which
    // gives the case of a hand that has no motion source.
    engine::Collider2D& Part(std::vector<CustomLabel::Key> labels, bool withAdapter, float energy) {
        engine::GameObject& object = engine.scenes().GetActiveScene()->CreateGameObject("Hand");
        object.AddComponent<CustomLabel>().labels = labels;
        if (withAdapter) {
            auto& adapter = object.AddComponent<CrazyMotionAdapter>();
            // No detector feeds this adapter, so the expiry is set far beyond any test; the energy
            // set by hand would otherwise lapse.
            adapter.detectionExpirationTime = 1e9f;
            adapter.energy = energy;
        }
        return object.AddComponent<engine::CircleCollider2D>();
    }

    // Seconds of scrubbing until the splat is clean (at most `limit`).
    double SecondsToClean(double limit = 5.0) {
        // Steps one frame at a time, so the result is exact to about a frame. When the limit is
        // reached the splat is still InProgress, and the caller has to check the state to tell
        // this from a late finish.
        double t = 0.0;
        while (target->mState == MudTarget::State::InProgress && t < limit) {
            engine.RunFrames(1, kMudTargetFrame);
            t += kMudTargetFrame;
        }
        return t;
    }

    engine::testing::TestEngine engine;
    std::shared_ptr<Common::RBGameEventChannel> bus = std::make_shared<Common::RBGameEventChannel>();
    std::vector<std::string> published;
    engine::CircleCollider2D* collider = nullptr;
    engine::AudioSource* sound = nullptr;
    engine::Animator* animator = nullptr;
    engine::GameObject* landed = nullptr;
    MudTarget* target = nullptr;
    // Raw pointers, valid only while the missile is in flight; landing destroys it.
    std::vector<engine::GameObject*> missiles;
    int appearedOut = 0;
};

TEST_F(MudTargetTest, TheMissileComesFromAboveOnThePlayersOuterSideAndLandsTheSplat) {
    struct Case {
        const char* name;
        int playerIndex;
        Common::Agent storedKey;
        // Sign of the expected x offset. Multiplying by it lets one pair of bounds serve both
        // sides: an offset of -6 for player one becomes 6.
        float side;
    };
    // In both rows the stored key names the other player, so the test passes only if the side
    // follows the index in the quadrant metadata.
    const Case cases[] = {
        {"player two from the right", 1, Common::Agent::PlayerOne, 1.0f},
        {"player one from the left", 0, Common::Agent::PlayerTwo, -1.0f},
    };
    for (const Case& c : cases) {
        missiles.clear();
        Build(c.playerIndex, c.storedKey);
        engine.RunFrames(1, kMudTargetFrame);
        ASSERT_EQ(missiles.size(), 1u) << c.name;
        // Disabled in flight, so a hand waiting at the spot cannot start cleaning before the splat
        // has landed.
        EXPECT_FALSE(collider->enabled()) << c.name;
        EXPECT_EQ(target->mState, MudTarget::State::AnimateIn) << c.name;
        const glm::vec3 start = missiles[0]->transform().position();
        // Measured from the splat's position set in Build.
        const glm::vec3 offset = start - glm::vec3(2.0f, 3.0f, 0.0f);
        EXPECT_GE(offset.x * c.side, 4.5f) << c.name;
        EXPECT_LE(offset.x * c.side, 8.0f) << c.name;
        EXPECT_GE(offset.y, 4.5f) << c.name;
        EXPECT_LE(offset.y, 8.0f) << c.name;
        // Its right side points at the splat.
        const glm::vec3 right = missiles[0]->transform().rotation() * glm::vec3(1.0f, 0.0f, 0.0f);
        // The dot product of two unit vectors is 1 only when they point the same way.
        EXPECT_NEAR(glm::dot(right, glm::normalize(-offset)), 1.0f, 1e-4f) << c.name;
        // Taken while the missile still exists: a Ref turns false when its object is destroyed,
        // which a raw pointer cannot show.
        engine::Ref<engine::GameObject> missile(missiles[0]);
        Land();
        EXPECT_FALSE(missile) << c.name << ": the missile is gone";
        EXPECT_EQ(target->mState, MudTarget::State::InProgress) << c.name;
        EXPECT_TRUE(collider->enabled()) << c.name;
        EXPECT_TRUE(landed->activeSelf()) << c.name;
    }
}

// The expected times fit a rate per hand of (energy - 5) / 5, never below zero and summed over the
// hands, against a required time of one second. Energy 7.5 gives 0.5 and so 2 s; two hands at 10
// give 2 and so 0.5 s; a hand at 4 counts as 0, not as -0.2, so its partner at 10 still needs 1 s.
TEST_F(MudTargetTest, CleaningSpeedFollowsTheEnergyAboveTheThreshold) {
    struct Case {
        const char* name;
        std::vector<float> energies;
        double seconds;  // < 0: never clean
    };
    const Case cases[] = {
        {"energy exactly 5 adds nothing", {5.0f}, -1.0},
        {"energy 7.5 cleans at half speed", {7.5f}, 2.0},
        {"energy 10 cleans in the required second", {10.0f}, 1.0},
        {"two parts at 10 clean in half a second", {10.0f, 10.0f}, 0.5},
        {"a part below the threshold adds nothing to another", {10.0f, 4.0f}, 1.0},
    };
    for (const Case& c : cases) {
        // A new splat for each row, so that no progress or contact carries over.
        Build(0);
        engine.RunFrames(1, kMudTargetFrame);
        Land();
        for (float energy : c.energies) target->OnOverlapBegan2D(Part({CustomLabel::Key::Player1, CustomLabel::Key::LeftHand}, true, energy));
        // In the row that never gets clean this runs to the five-second limit.
        const double t = SecondsToClean();
        if (c.seconds < 0) {
            EXPECT_EQ(target->mState, MudTarget::State::InProgress) << c.name;
            EXPECT_FLOAT_EQ(target->timeCompleted, 0.0f) << c.name;
        } else {
            // Two frames of slack, 0.02 s, for the whole-frame stepping.
            EXPECT_NEAR(t, c.seconds, 2 * kMudTargetFrame) << c.name;
        }
    }
}

TEST_F(MudTargetTest, OnlyTheOwnersPartsWithAMotionBridgeScrub) {
    Build(0);
    engine.RunFrames(1, kMudTargetFrame);
    Land();
    // The first part has energy but the wrong player's label, the second has the right label but
    // no adapter. Each fails exactly one condition.
    target->OnOverlapBegan2D(Part({CustomLabel::Key::Player2, CustomLabel::Key::LeftHand}, true, 10.0f));
    target->OnOverlapBegan2D(Part({CustomLabel::Key::Player1, CustomLabel::Key::LeftHand}, false, 10.0f));
    // Two seconds; a single accepted hand at energy 10 would have cleaned the splat in one.
    engine.RunFrames(200, kMudTargetFrame);
    EXPECT_TRUE(target->inContactCrazyMotions.empty());
    EXPECT_FLOAT_EQ(target->timeCompleted, 0.0f);
}

TEST_F(MudTargetTest, AHandTheCameraLostScrubsNothingWhateverItsLastEnergy) {
    Build(0);
    engine.RunFrames(1, kMudTargetFrame);
    Land();
    engine::Collider2D& hand = Part({CustomLabel::Key::Player1, CustomLabel::Key::LeftHand}, true, 10.0f);
    target->OnOverlapBegan2D(hand);
    // 0.2 s at energy 10 brings the progress to about 0.2, clear of the 0.1 checked below.
    engine.RunFrames(20, kMudTargetFrame);
    const float progress = target->timeCompleted;
    EXPECT_GT(progress, 0.1f);
    // The hand is only switched off: the test reports no end of contact, and the adapter still
    // holds energy 10. Progress has to stop because the part is inactive.
    hand.gameObject().SetActive(false);
    // One more second would finish the splat if the stale energy still counted.
    engine.RunFrames(100, kMudTargetFrame);
    EXPECT_FLOAT_EQ(target->timeCompleted, progress);
    EXPECT_EQ(target->mState, MudTarget::State::InProgress);
}

TEST_F(MudTargetTest, LeavingAndComingBackResumesTheCleaningAnimationWhereItStopped) {
    Build(0);
    engine.RunFrames(1, kMudTargetFrame);
    Land();
    engine::Collider2D& hand = Part({CustomLabel::Key::Player1, CustomLabel::Key::RightHand}, true, 10.0f);
    target->OnOverlapBegan2D(hand);
    // 0.4 s at full speed. The clip is one second long, so the progress in seconds and the
    // animation's normalized time are both near 0.4.
    engine.RunFrames(40, kMudTargetFrame);
    target->OnOverlapEnded2D(hand);
    // The splat reacts to the lost contact in its frame update, so one frame has to pass before
    // the animator is read.
    engine.RunFrames(1, kMudTargetFrame);
    EXPECT_FALSE(target->isPlayingExitAnimation);
    EXPECT_FALSE(animator->GetBool(MudTarget::kIsWashing));
    const float stoppedAt = target->exitAnimationResumeTime;
    EXPECT_NEAR(stoppedAt, 0.4f, 0.05f);
    const float progress = target->timeCompleted;
    engine.RunFrames(50, kMudTargetFrame);
    EXPECT_FLOAT_EQ(target->timeCompleted, progress) << "no cleaning while nobody scrubs";
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, stoppedAt, 1e-3f) << "held";
    target->OnOverlapBegan2D(hand);
    engine.RunFrames(1, kMudTargetFrame);
    EXPECT_TRUE(animator->GetBool(MudTarget::kIsWashing));
    // Looser than the check while held, because the frame just run has already moved the animation
    // on by about 0.01.
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, stoppedAt, 0.03f);
    // Only the remainder, about 0.6 s, is still to be cleaned; a restart from zero would take a
    // full second.
    EXPECT_NEAR(SecondsToClean(), 1.0 - progress, 2 * kMudTargetFrame);
}

TEST_F(MudTargetTest, TwoContactChangesWithinTheThrottleChangeTheSoundOnce) {
    Build(0);
    engine.RunFrames(1, kMudTargetFrame);
    Land();
    // Energy 6 cleans at a fifth of full speed, so roughly 0.9 s of contact in this test leaves
    // the splat far from clean and the sound is governed by contact alone.
    engine::Collider2D& left = Part({CustomLabel::Key::Player1, CustomLabel::Key::LeftHand}, true, 6.0f);
    engine::Collider2D& right = Part({CustomLabel::Key::Player1, CustomLabel::Key::RightHand}, true, 6.0f);
    target->OnOverlapBegan2D(left);
    EXPECT_TRUE(sound->isPlaying());
    // 0.6 s, longer than the throttle, so the pause that follows is allowed to take effect.
    engine.RunFrames(60, kMudTargetFrame);
    target->OnOverlapEnded2D(left);
    EXPECT_FALSE(sound->isPlaying()) << "nobody scrubs: paused";
    engine.RunFrames(20, kMudTargetFrame);
    target->OnOverlapBegan2D(right);
    EXPECT_FALSE(sound->isPlaying()) << "0.2 s after the last change the sound stays as it is";
    // The 0.2 s and 0.31 s add up to 0.51 s since the pause. The ignored contact in between did
    // not restart the throttle, or only 0.31 s would have passed and the sound would stay off.
    engine.RunFrames(31, kMudTargetFrame);
    target->OnOverlapBegan2D(left);
    EXPECT_TRUE(sound->isPlaying()) << "0.51 s after the last change the next one counts";
}

TEST_F(MudTargetTest, ACleanSplatPublishesItsPlayersCompletionOnceAndLeaves) {
    struct Case {
        int playerIndex;
        CustomLabel::Key label;
        const char* event;
    };
    for (const Case& c : {Case{0, CustomLabel::Key::Player1, "One"}, Case{1, CustomLabel::Key::Player2, "Two"}}) {
        // Cleared for each player because the fixture's bus and counters outlive the scene that
        // Build replaces.
        published.clear();
        appearedOut = 0;
        Build(c.playerIndex);
        engine.RunFrames(1, kMudTargetFrame);
        Land();
        target->OnOverlapBegan2D(Part({c.label, CustomLabel::Key::LeftHand}, true, 10.0f));
        SecondsToClean();
        // A further second in which a repeated publish or a second onAppearOut would show.
        engine.RunFrames(100, kMudTargetFrame);
        // The splat still exists here, because MudTarget alone does not remove the object; in the
        // game scene the look component does that.
        EXPECT_EQ(target->mState, MudTarget::State::AnimateOut);
        // Comparing the whole list covers three things at once: the right id, published once, and
        // nothing from the other player's trigger.
        EXPECT_EQ(published, std::vector<std::string>{c.event});
        EXPECT_EQ(appearedOut, 1);
        EXPECT_FALSE(sound->isPlaying());
    }
}

}  // namespace
}  // namespace Fizzmoor::PortholePatch
