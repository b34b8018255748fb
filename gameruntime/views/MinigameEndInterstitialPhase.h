#pragma once

#include "gameruntime/definitions/ObjectLabel.h"
#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/reactive/Event.h"

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace Fizzmoor::Common {

class Destructible;
class ScoreController;

// One step of the interlude after a mini-game: clear the field by signalling the scene's active
// Destructible objects that pass the label filters (all at once; player one's left to right, then
// after 0.5 s player two's right to left; or both sides together, each object 0.2 s after the one
// before), wait delaySeconds, or wait until the scene raises onManualTriggered. Whoever runs the
// end sequence awaits PerformPhase for each step in turn. Main thread; waits are scaled game time.
class MinigameEndInterstitialPhase : public engine::Component {
public:
    enum class PhaseAction : int32_t {
        DestroyInstant = 0,
        DestroySequential = 1,
        DestroyParallel = 2,
        Delay = 3,
        Manual = 4
    };

    // Between two objects of one side's list.
    static constexpr float kStaggerSeconds = 0.2f;
    // Between player one's list and player two's in DestroySequential.
    static constexpr double kBetweenPlayersSeconds = 0.5;

    PhaseAction phaseAction = PhaseAction::Manual;
    float delaySeconds = 1.0f;
    // Any-of: an object carries at least one of these.
    std::vector<ObjectLabel::Key> objectsToDestroyOr;
    // All-of: an object carries every one of these.
    std::vector<ObjectLabel::Key> objectsToDestroyAnd;
    engine::Event<> onManualTriggered;

    // Whether the filter lists apply to the chosen action.
    bool ShowDestroyPhaseActions() const;

    // Runs the chosen step; the score controller is accepted and not used. Throws
    // std::out_of_range for an action outside the enumeration.
    engine::Task<> PerformPhase(ScoreController* scoreController);
    engine::Task<> PerformDestroyInstantPhase();
    engine::Task<> PerformDestroySequentialPhase();
    engine::Task<> PerformDestroyParallelPhase();
    engine::Task<> PerformDelayPhase();
    // Ends with a cancellation when the component is destroyed first.
    engine::Task<> PerformManualPhase();
    // Raises onManualTriggered in a Manual step; nothing otherwise.
    void TriggerManualPhaseComplete();

    // The label of the object itself or of its first active child that has one. The extra labels
    // are required only together with a non-empty all-of list.
    bool MatchesFilters(const Destructible& destructible,
                        const std::optional<std::set<ObjectLabel::Key>>& additionalRequiredLabels) const;

private:
    std::vector<Destructible*> Candidates(const std::optional<std::set<ObjectLabel::Key>>& extra) const;
    // Sorted by world x, ascending or descending; equal x keep their order.
    std::vector<Destructible*> PlayerList(ObjectLabel::Key player, bool ascending) const;
    engine::Task<> SignalStaggered(std::vector<Destructible*> list);
};

}  // namespace Fizzmoor::Common
