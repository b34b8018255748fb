/*
 * Drives a turn controller through a test party game and compares the log of its callbacks with
 * the expected order and times. TurnRig builds the scene; a test may adjust the controller before
 * StartPlaying, then advances time with RunSeconds or RunUntil. Times are quarter seconds after
 * Playing, with a start delay of 4q, timed turns of 8q and pauses of 4q, so the expected strings
 * follow by adding these up.
 */
#include "gameruntime/core/TurnBasedMinigameController.h"
#include "gameruntime/core/tests/CoreRig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Fizzmoor::Common::testing {
namespace {

using Turn = TurnBasedMinigameController::TurnDefinition;
using EndTiming = Turn::TurnEndTiming;

// A party game core with a turn controller whose turns log what happens, with the time since Playing.
class TurnRig {
public:
    // The setup lambda and the turn callbacks keep this object's address, so a TurnRig has to stay
    // where it was built. With linkCore false the controller still has the state channel but no
    // core to move to Ending.
    explicit TurnRig(int turnCount, EndTiming timing, bool linkCore = true) {
        RigOptions options;
        options.enableTimeLimit = false;
        options.extra = [this, turnCount, timing, linkCore](engine::Scene& scene, PartyGameCore& core) {
            engine::GameObject& object = scene.CreateGameObject("Turns");
            controller = &object.AddComponent<TurnBasedMinigameController>();
            controller->gameStateChannel = core.gameStateChannel;
            if (linkCore) controller->gameCore = &core;
            controller->delayBeforeControllerStarts = 1.0f;
            controller->onTurnEndByTimer.push_back([this] { Log("by timer"); });
            controller->onTurnEndByManual.push_back([this] { Log("by hand"); });
            for (int i = 0; i < turnCount; ++i) {
                engine::GameObject& shown = scene.CreateGameObject("Shown" + std::to_string(i));
                // Hidden at first, so that finding it active later shows that the turn's start
                // activated it.
                shown.SetActive(false);
                shownObjects.push_back(&shown);
                Turn turn;
                turn.activatedObjects = {&shown};
                turn.deactivatedObjectsOnEnd = {&shown};
                turn.turnEndTiming = timing;
                turn.turnDuration = 2.0f;
                turn.pauseOnTurnEnded = 1.0f;
                turn.onTurnStarted.push_back([this, i] { Log("start " + std::to_string(i)); });
                turn.onTurnEnded.push_back([this, i] { Log("end " + std::to_string(i)); });
                controller->turns.push_back(turn);
            }
        };
        rig = std::make_unique<CoreRig>(options);
    }

    // Adding 0.5 before the cast rounds to the nearest quarter: 1.5 s gives 6.5 and is logged as
    // 6q, and small float errors don't alter the text. Before Playing the time is -1, which is
    // logged as -3q, so an early callback stands out.
    void Log(const std::string& what) {
        const CoreRig::Seen* playing = rig->First(GameState::Playing);
        const double since = playing ? engine::Time::time() - playing->time : -1.0;
        log.push_back(what + " @" + std::to_string(static_cast<int>(since * 4.0 + 0.5)) + "q");
    }

    std::unique_ptr<CoreRig> rig;
    // Points into the rig's scene, so it must not be used once its object is destroyed.
    TurnBasedMinigameController* controller = nullptr;
    std::vector<engine::GameObject*> shownObjects;
    // "what @Nq": N quarter seconds after Playing.
    std::vector<std::string> log;
};

TEST(TurnBasedMinigameControllerTest, ThreeTimedTurnsRunInOrderThenTheGameEnds) {
    TurnRig turns(3, EndTiming::TimeBased);
    turns.rig->StartPlaying();
    turns.rig->RunSeconds(0.5);
    EXPECT_TRUE(turns.log.empty()) << "the start waits its delay";
    turns.rig->RunSeconds(1.0);
    EXPECT_TRUE(turns.shownObjects[0]->activeSelf());
    ASSERT_TRUE(turns.rig->RunUntil(GameState::Ending, 200));
    // Start after 1 s, 2 s turns, 1 s pauses; the last turn's end goes straight to Ending.
    EXPECT_EQ(turns.log, (std::vector<std::string>{"start 0 @4q", "by timer @12q", "end 0 @12q", "start 1 @16q",
                                                   "by timer @24q", "end 1 @24q", "start 2 @28q", "by timer @36q",
                                                   "end 2 @36q"}));
    const CoreRig::Seen* ending = turns.rig->First(GameState::Ending);
    ASSERT_NE(ending, nullptr);
    // 1 s delay + three 2 s turns + two 1 s pauses = 9 s, which is the 36q of the last log entry;
    // no pause follows the last turn.
    EXPECT_NEAR(ending->time - turns.rig->First(GameState::Playing)->time, 9.0, 1e-6);
    for (engine::GameObject* shown : turns.shownObjects) EXPECT_FALSE(shown->activeSelf());
    const size_t entries = turns.log.size();
    turns.rig->RunSeconds(10.0);
    EXPECT_EQ(turns.log.size(), entries) << "no fourth turn";
    // A delayed call left pending could still start or end a turn later.
    EXPECT_FALSE(turns.controller->IsInvoking());
    EXPECT_EQ(turns.rig->Count(GameState::Ending), 1);
}

TEST(TurnBasedMinigameControllerTest, ARepeatingSingleTurnRestartsAfterEachPause) {
    TurnRig turns(1, EndTiming::TimeBased);
    turns.controller->repeat = true;
    turns.rig->StartPlaying();
    // 10.5 s is 42q, just past the fourth start at 40q and before that turn's timer at 48q.
    turns.rig->RunSeconds(10.5);
    EXPECT_EQ(turns.log, (std::vector<std::string>{"start 0 @4q", "by timer @12q", "end 0 @12q", "start 0 @16q",
                                                   "by timer @24q", "end 0 @24q", "start 0 @28q", "by timer @36q",
                                                   "end 0 @36q", "start 0 @40q"}));
    EXPECT_EQ(turns.rig->core->state.Value(), GameState::Playing) << "a repeating sequence never ends the game";
    EXPECT_EQ(turns.controller->currentTurnIndex, 0);
}

TEST(TurnBasedMinigameControllerTest, EndTurnDuringATimedTurnFiresOnlyTheManualEnd) {
    TurnRig turns(2, EndTiming::TimeBased);
    turns.rig->StartPlaying();
    turns.rig->RunSeconds(1.5);
    turns.controller->EndTurn();
    turns.rig->RunSeconds(2.5);  // past 12q, where the first turn's timer would have ended it
    EXPECT_EQ(turns.log, (std::vector<std::string>{"start 0 @4q", "by hand @6q", "end 0 @6q", "start 1 @10q"}))
        << "the first turn's timer does not end the second";
    // Turn 1 started at 10q, so its own 2 s timer ends it at 18q.
    turns.rig->RunSeconds(2.0);
    EXPECT_EQ(turns.log.back(), "end 1 @18q");
}

TEST(TurnBasedMinigameControllerTest, EndTurnWithoutARunningTurnOnlyWarns) {
    TurnRig turns(2, EndTiming::Manual);
    turns.rig->StartPlaying();
    turns.rig->RunSeconds(1.5);
    turns.controller->EndTurn();  // ends turn 0
    turns.controller->EndTurn();  // in the pause
    EXPECT_EQ(turns.rig->test->log().Count(engine::LogLevel::Warning, TurnBasedMinigameController::kNotAwaitingWarning), 1);
    turns.rig->RunSeconds(5.0);
    EXPECT_EQ(turns.log, (std::vector<std::string>{"start 0 @4q", "by hand @6q", "end 0 @6q", "start 1 @10q"}))
        << "a manual turn waits for EndTurn however long it takes";
    // 1.5 s + 5 s = 6.5 s, hence 26q. Turn 1 is the last one, so ending it moves the game to
    // Ending at once, without a pause.
    turns.controller->EndCurrentTurnByTime();
    EXPECT_EQ(turns.log.back(), "end 1 @26q") << "a time-based end by name ends a running turn too";
    EXPECT_EQ(turns.rig->core->state.Value(), GameState::Ending);
}

TEST(TurnBasedMinigameControllerTest, WithoutALinkedCoreTheLastTurnOnlyEndsTheSequence) {
    TurnRig turns(1, EndTiming::TimeBased, false);
    turns.rig->StartPlaying();
    // 6 s is 24q, well past the turn's end at 12q and a pause after it, so a second start would
    // show in the log.
    turns.rig->RunSeconds(6.0);
    EXPECT_EQ(turns.log, (std::vector<std::string>{"start 0 @4q", "by timer @12q", "end 0 @12q"}));
    EXPECT_EQ(turns.rig->core->state.Value(), GameState::Playing);
}

TEST(TurnBasedMinigameControllerTest, NoTurnsIsAnErrorAndNothingRuns) {
    TurnRig turns(0, EndTiming::TimeBased);
    turns.rig->StartPlaying();
    turns.rig->RunSeconds(3.0);
    EXPECT_EQ(turns.rig->test->log().Count(engine::LogLevel::Error, TurnBasedMinigameController::kNoTurnsError), 1);
    EXPECT_TRUE(turns.log.empty());
    EXPECT_EQ(turns.rig->core->state.Value(), GameState::Playing);
    turns.controller->EndCurrentTurnByTime();
    EXPECT_TRUE(turns.log.empty()) << "a time-based end with no turn running does nothing";
}

TEST(TurnBasedMinigameControllerTest, AManualStartWaitsForTheSceneAndADestroyedControllerNeverStarts) {
    {
        TurnRig turns(1, EndTiming::TimeBased);
        turns.controller->startTiming = TurnBasedMinigameController::ControllerStartTiming::Manual;
        turns.rig->StartPlaying();
        turns.rig->RunSeconds(3.0);
        EXPECT_TRUE(turns.log.empty());
        // A direct start runs turn 0 at once, without delayBeforeControllerStarts: 3 s have
        // passed, so it is logged at 12q and not at 16q.
        turns.controller->StartController();
        EXPECT_EQ(turns.log, (std::vector<std::string>{"start 0 @12q"}));
    }
    {
        TurnRig turns(1, EndTiming::TimeBased);
        turns.rig->StartPlaying();
        // Shows that a start was pending; otherwise the empty log below would say nothing about
        // the effect of destroying the controller.
        ASSERT_TRUE(turns.controller->IsInvoking(TurnBasedMinigameController::kStartController));
        engine::Destroy(&turns.controller->gameObject());
        turns.rig->RunSeconds(3.0);
        EXPECT_TRUE(turns.log.empty());
    }
}

}  // namespace
}  // namespace Fizzmoor::Common::testing
