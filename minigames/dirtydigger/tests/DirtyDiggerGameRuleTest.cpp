/*
 * Checks the rule that turns detected jumps into impulses on the diggers and runs the round's
 * countdown. Build assembles a scene with a session, a game core, an audio source and two diggers,
 * ties them to the rule and runs one frame. Tests then drive the rule from outside, by calling the
 * jump handlers, pressing debug keys or setting the core's state, and read the result from the
 * diggers' speed, the recorded jumps, the timer and the sound. Build has to come first, as the
 * fixture's pointers are null until then.
 */
#include "minigames/dirtydigger/DirtyDiggerGameRule.h"

#include "buildingblocks/kit/AudioSourceManager.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics3d/BoxCollider.h"
#include "engine/physics3d/Physics3D.h"
#include "engine/physics3d/Rigidbody.h"
#include "engine/testing/TestEngine.h"
#include "engine/time/Time.h"
#include "gameruntime/core/PartyGameCore.h"
#include "gameruntime/scores/BazaarPartyScoreController.h"
#include "gameruntime/scores/TimeController.h"
#include "gameruntime/sessions/BazaarPartyGameSessionController.h"
#include "minigames/dirtydigger/DirtyDiggerGameConfig.h"
#include "minigames/common/SynthTones.h"
#include "minigames/dirtydigger/PlayerController.h"

#include <gtest/gtest.h>

#include <vector>

namespace Fizzmoor::DirtyDigger {
namespace {

using Fizzmoor::Common::GameState;
using Fizzmoor::Common::TimeController;

class DirtyDiggerGameRuleTest : public ::testing::Test {
protected:
    DirtyDiggerGameRuleTest() {
        engine::Physics3D::ResetSettings();
        // Without gravity a digger is not slowed after its impulse, so Rise reads the jump alone.
        engine::Physics3D::SetGravity({0.0f, 0.0f, 0.0f});
        config->endGame = Fizzmoor::Common::SynthTones::End();
    }
    ~DirtyDiggerGameRuleTest() override { engine::Physics3D::ResetSettings(); }

    void Build(bool withTemplate) {
        engine.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& sessionObject = scene.CreateGameObject("Session");
            session = &sessionObject.AddComponent<Fizzmoor::Common::BazaarPartyGameSessionController>();
            for (auto* side : {&session->leftScoreController, &session->rightScoreController}) {
                *side = &scene.CreateGameObject("Side", &sessionObject).AddComponent<Fizzmoor::Common::BazaarPartyScoreController>();
            }
            core = &scene.CreateGameObject("Core").AddComponent<Fizzmoor::Common::PartyGameCore>();
            auto activity = std::make_shared<ActivityBase>();
            // Turns off the activity's own time limit, so that the end of the game comes from the
            // rule's countdown.
            activity->enableTimeLimit = false;
            core->activity = activity;
            core->sessionController = session;
            engine::GameObject& audioObject = scene.CreateGameObject("Audio");
            auto& audio = audioObject.AddComponent<Rhythm::AudioSourceManager>();
            sound = &scene.CreateGameObject("Effect", &audioObject).AddComponent<engine::AudioSource>();
            audio.soundEffect = sound;
            core->audioSourceManager = &audio;

            rule = &scene.CreateGameObject("Rule").AddComponent<DirtyDiggerGameRule>();
            rule->gameCore = core;
            rule->config = config;
            rule->sessionController = session;
            rule->debugKeysEnabled = true;
            if (withTemplate) {
                // Leaves the rule's timeController unset, so the rule must make one from this
                // template; the other branch hands it a ready timer.
                rule->timeControllerTemplate = engine::Prefab{"Countdown", [](engine::GameObject& root) { root.AddComponent<TimeController>(); }};
            } else {
                rule->timeController = &scene.CreateGameObject("HudTimer").AddComponent<TimeController>();
            }
            for (int player = 0; player < 2; ++player) {
                engine::GameObject& digger = scene.CreateGameObject(player == 0 ? "Digger1" : "Digger2");
                digger.AddComponent<engine::Rigidbody>().SetMass(0.5f);
                digger.AddComponent<engine::BoxCollider>();
                digger.AddComponent<PlayerController>().config = config;
                auto& animator = digger.AddComponent<engine::Animator>();
                // One idle state without transitions is enough: the trigger has to exist for the
                // rule, not lead anywhere.
                animator.SetController(engine::AnimatorController::Create(
                    "Digger", {{DirtyDiggerGameRule::kJumpTrigger, engine::AnimatorControllerParameterType::Trigger}}, {},
                    {{"Idle", "", 1.0f, ""}}, {}, "Idle"));
                rule->playerAvatars[size_t(player)] = &digger;
            }
            rule->onJump.Add([this](int player) { jumps.push_back(player); });
        });
        engine.RunFrames(1);
    }
    float Rise(int player) { return rule->playerAvatars[size_t(player)]->GetComponent<engine::Rigidbody>()->velocity().y; }
    void Wait(double seconds) {
        const double end = engine::Time::time() + seconds;
        while (engine::Time::time() < end - 1e-9) engine.RunFrames(1, 0.01);
    }

    engine::testing::TestEngine engine;
    std::shared_ptr<DirtyDiggerGameConfig> config = std::make_shared<DirtyDiggerGameConfig>();
    Fizzmoor::Common::BazaarPartyGameSessionController* session = nullptr;
    Fizzmoor::Common::PartyGameCore* core = nullptr;
    engine::AudioSource* sound = nullptr;
    DirtyDiggerGameRule* rule = nullptr;
    std::vector<int> jumps;
};

TEST_F(DirtyDiggerGameRuleTest, AJumpWithinTheCooldownIsIgnored) {
    Build(false);
    struct Case {
        double gap;
        size_t jumps;
    };
    // Cases on either side of the cooldown: after 0.5 s the second jump is dropped, after 0.84 s
    // it counts.
    for (const Case& c : {Case{0.5, 1}, Case{0.84, 2}}) {
        jumps.clear();
        // Longer than the cooldown, so the first jump of the second case is not swallowed by the
        // case before.
        Wait(1.0);
        rule->HandleJumpDetectedPlayerOne();
        EXPECT_NEAR(Rise(0), 4.0f, 0.05f) << "an impulse of 2 on a body of 0.5";
        Wait(c.gap);
        rule->HandleJumpDetectedPlayerOne();
        EXPECT_EQ(jumps.size(), c.jumps) << c.gap << " s apart";
        auto* body = rule->playerAvatars[0]->GetComponent<engine::Rigidbody>();
        // Stops the digger, since with no gravity its speed would carry over and the next case
        // expects 4 from rest.
        body->SetVelocity({0.0f, 0.0f, 0.0f});
    }
    // Called with no wait after player one's counted jump, so a shared cooldown would swallow it.
    rule->HandleJumpDetectedPlayerTwo();
    EXPECT_EQ(jumps.back(), 1) << "each player has a cooldown of their own";
    EXPECT_NEAR(Rise(1), 4.0f, 0.05f);
}

TEST_F(DirtyDiggerGameRuleTest, KeysJAndKInTheSameFrameMakeOnlyPlayerOneJump) {
    Build(false);
    // Both keys go down before the frame runs, so the rule meets them together.
    engine.KeyDown(engine::KeyCode::J);
    engine.KeyDown(engine::KeyCode::K);
    engine.RunFrames(1);
    EXPECT_EQ(jumps, std::vector<int>{0});
    engine.KeyUp(engine::KeyCode::J);
    engine.KeyUp(engine::KeyCode::K);
    engine.RunFrames(1);
    // Player two can jump at once: the K that lost to J did not start a cooldown.
    engine.PressKey(engine::KeyCode::K);
    engine.RunFrames(1);
    EXPECT_EQ(jumps, (std::vector<int>{0, 1}));
    rule->debugKeysEnabled = false;
    // Past the cooldown, so that the missing jump shows the keys are off and not that the press
    // came too early.
    Wait(1.0);
    engine.PressKey(engine::KeyCode::J);
    engine.RunFrames(1);
    EXPECT_EQ(jumps.size(), 2u) << "no keys in production builds";
}

TEST_F(DirtyDiggerGameRuleTest, PlayStartsTheCountdownWhoseEndEndsTheGameWithTheEndSound) {
    for (bool withTemplate : {false, true}) {
        config->gameDuration = 3;
        Build(withTemplate);
        // No frame runs between this and the checks below, which rely on the rule reacting as the
        // state is set.
        core->state = GameState::Playing;
        TimeController* timer = rule->timeController.get();
        ASSERT_NE(timer, nullptr) << (withTemplate ? "made from the template" : "the given timer");
        EXPECT_EQ(timer->state, TimeController::TimeState::Running);
        EXPECT_EQ(timer->totalTime, 3);
        EXPECT_EQ(session->leftScoreController->score(), 0);
        EXPECT_EQ(session->rightScoreController->score(), 0);
        // 2.5 s is short of the 3 s countdown; the later 0.6 s makes 3.1 s, just past it.
        Wait(2.5);
        EXPECT_EQ(core->state.Value(), GameState::Playing);
        EXPECT_FALSE(sound->isPlaying());
        Wait(0.6);
        EXPECT_EQ(core->state.Value(), GameState::Ending) << "the countdown ran out";
        EXPECT_TRUE(sound->isPlaying()) << "the end sound";
        EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, "DirtyDiggerGameRule"), 0);
    }
}

}  // namespace
}  // namespace Fizzmoor::DirtyDigger
