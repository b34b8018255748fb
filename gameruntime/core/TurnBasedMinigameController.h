#pragma once

#include "gameruntime/core/GameControlledBehaviour.h"
#include "engine/async/Task.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Fizzmoor::Common {

class PartyGameCore;

// Runs a fixed sequence of turns in a scene assembled without rule code. A turn switches its
// objects on and fires onTurnStarted; it ends after turnDuration seconds (TimeBased) or through
// EndTurn, switches its end objects off, fires onTurnEnded, and the next turn starts after the
// ended turn's pause. After the last turn, unless the sequence repeats, the game core is set to
// Ending. The sequence starts delayBeforeControllerStarts seconds after Playing
// (GameStateIsPlaying) or when the scene calls StartController (Manual). Main thread; every wait is
// scaled game time.
class TurnBasedMinigameController : public GameControlledBehaviour {
public:
    static constexpr const char* kNoTurnsError = "Must provide turns for controller to work";
    static constexpr const char* kNotAwaitingWarning = "Not awaiting turn end, but end turn was called";
    static constexpr const char* kStartController = "StartController";
    static constexpr const char* kEndCurrentTurnByTime = "EndCurrentTurnByTime";

    enum class ControllerStartTiming : int32_t { Manual = 0, GameStateIsPlaying = 1 };

    struct TurnDefinition {
        enum class TurnEndTiming : int32_t { Manual = 0, TimeBased = 1 };

        std::vector<engine::Ref<engine::GameObject>> activatedObjects;
        // Scene-bound listeners, called in order.
        std::vector<std::function<void()>> onTurnStarted;
        TurnEndTiming turnEndTiming = TurnEndTiming::Manual;
        // Seconds of a TimeBased turn.
        float turnDuration = 0.0f;
        std::vector<engine::Ref<engine::GameObject>> deactivatedObjectsOnEnd;
        std::vector<std::function<void()>> onTurnEnded;
        // Seconds before the next turn starts.
        float pauseOnTurnEnded = 0.0f;
    };

    // An editor note; no behaviour.
    std::string dummyVariableForInfobox;
    ControllerStartTiming startTiming = ControllerStartTiming::GameStateIsPlaying;
    float delayBeforeControllerStarts = 0.0f;
    std::vector<TurnDefinition> turns;
    bool repeat = false;
    std::vector<std::function<void()>> onTurnEndByTimer;
    std::vector<std::function<void()>> onTurnEndByManual;
    engine::Ref<PartyGameCore> gameCore;
    int32_t currentTurnIndex = 0;
    // The running turn, which may still end.
    std::optional<TurnDefinition> awaitingEndTurn;

    TurnBasedMinigameController();

    // Starts the turn at currentTurnIndex at once.
    void StartController();
    // Ends the running turn early (a goal scored and the like).
    void EndTurn();
    void EndCurrentTurnByTime();

    void GameIsPlaying() override;
    void OnDestroyed() override;

private:
    engine::Task<> StartTurn(int32_t index, float delaySeconds);
    void FinishTurn();
    static void Fire(const std::vector<std::function<void()>>& listeners);
};

}  // namespace Fizzmoor::Common
