/*
 * Carries out one step of the interlude after a mini-game. PerformPhase picks the action; the
 * three destroy actions gather objects through the label filters, order them where the action asks
 * for it, and hand each one to SignalAfter, while the others wait for time or for an event.
 * Objects are held through Refs across the waits, because the scene may remove them meanwhile.
 * Waits are tied to the component's destroy token, so destroying the component ends a running
 * step.
 */
#include "gameruntime/views/MinigameEndInterstitialPhase.h"

#include "gameruntime/scores/Destructible.h"
#include "engine/async/Awaitables.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

namespace Fizzmoor::Common {

namespace {

// Takes a Ref by value so that the coroutine can tell after its wait whether the object still
// exists. The token ends the wait, not a SignalDestroy that is already running.
engine::Task<> SignalAfter(engine::Ref<Destructible> target, float delay, engine::CancellationToken token) {
    if (delay > 0.0f) co_await engine::Delay(delay, token);
    // Gone meanwhile (its own feedback or the scene removed it): nothing to signal.
    if (!target) co_return;
    co_await target->SignalDestroy();
}

}  // namespace

// A new destroy action has to be listed here as well as in the switch of PerformPhase.
bool MinigameEndInterstitialPhase::ShowDestroyPhaseActions() const {
    return phaseAction == PhaseAction::DestroyInstant || phaseAction == PhaseAction::DestroySequential ||
           phaseAction == PhaseAction::DestroyParallel;
}

bool MinigameEndInterstitialPhase::MatchesFilters(
    const Destructible& destructible, const std::optional<std::set<ObjectLabel::Key>>& additionalRequiredLabels) const {
    // With both lists empty each object passes, even one without a label, and the extra labels are
    // not looked at.
    if (objectsToDestroyAnd.empty() && objectsToDestroyOr.empty()) return true;
    const ObjectLabel* label = destructible.GetComponentInChildren<ObjectLabel>(false);
    if (!label) return false;
    // The two lists are joined by "and". With all-of {Blue}, any-of {First, Fifth} and extra
    // {PlayerOne}, an object needs Blue, PlayerOne and at least one of First and Fifth.
    if (!objectsToDestroyAnd.empty()) {
        if (!label->HasAllLabels(objectsToDestroyAnd)) return false;
        if (additionalRequiredLabels) {
            const std::vector<ObjectLabel::Key> extra(additionalRequiredLabels->begin(), additionalRequiredLabels->end());
            if (!label->HasAllLabels(extra)) return false;
        }
    }
    if (!objectsToDestroyOr.empty() && !label->HasAnyLabel(objectsToDestroyOr)) return false;
    return true;
}

std::vector<Destructible*> MinigameEndInterstitialPhase::Candidates(
    const std::optional<std::set<ObjectLabel::Key>>& extra) const {
    std::vector<Destructible*> matching;
    for (Destructible* destructible : engine::FindObjectsOfType<Destructible>(false)) {
        if (MatchesFilters(*destructible, extra)) matching.push_back(destructible);
    }
    return matching;
}

std::vector<Destructible*> MinigameEndInterstitialPhase::PlayerList(ObjectLabel::Key player, bool ascending) const {
    std::vector<Destructible*> list = Candidates(std::set<ObjectLabel::Key>{player});
    // Positions are read once, here, so objects that move afterwards keep their place in the
    // order.
    std::stable_sort(list.begin(), list.end(), [ascending](const Destructible* a, const Destructible* b) {
        const float ax = a->transform().position().x;
        const float bx = b->transform().position().x;
        return ascending ? ax < bx : ax > bx;
    });
    return list;
}

engine::Task<> MinigameEndInterstitialPhase::SignalStaggered(std::vector<Destructible*> list) {
    std::vector<engine::Task<>> signals;
    signals.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        // Delays count from a common start rather than from the previous object's end: three
        // objects are signalled at 0, 0.2 and 0.4 s, even if the first is still being destroyed.
        signals.push_back(SignalAfter(engine::Ref<Destructible>(list[i]), static_cast<float>(i) * kStaggerSeconds,
                                      destroyCancellationToken()));
    }
    co_await engine::WhenAll(std::move(signals));
}

engine::Task<> MinigameEndInterstitialPhase::PerformPhase(ScoreController*) {
    switch (phaseAction) {
        case PhaseAction::DestroyInstant:
            co_await PerformDestroyInstantPhase();
            co_return;
        case PhaseAction::DestroySequential:
            co_await PerformDestroySequentialPhase();
            co_return;
        case PhaseAction::DestroyParallel:
            co_await PerformDestroyParallelPhase();
            co_return;
        case PhaseAction::Delay:
            co_await PerformDelayPhase();
            co_return;
        case PhaseAction::Manual:
            co_await PerformManualPhase();
            co_return;
    }
    // Reached when a stored number matches no case; the exception surfaces where the task is
    // awaited.
    throw std::out_of_range("MinigameEndInterstitialPhase: phaseAction " + std::to_string(static_cast<int>(phaseAction)));
}

engine::Task<> MinigameEndInterstitialPhase::PerformDestroyInstantPhase() {
    std::vector<engine::Task<>> signals;
    for (Destructible* destructible : Candidates(std::nullopt)) {
        signals.push_back(SignalAfter(engine::Ref<Destructible>(destructible), 0.0f, destroyCancellationToken()));
    }
    co_await engine::WhenAll(std::move(signals));
}

engine::Task<> MinigameEndInterstitialPhase::PerformDestroySequentialPhase() {
    // The first side must finish completely, including its last SignalDestroy, before the pause
    // begins. Player two's list is built after the pause, so it holds what is active at that
    // moment.
    co_await SignalStaggered(PlayerList(ObjectLabel::Key::PlayerOne, true));
    co_await engine::Delay(kBetweenPlayersSeconds, destroyCancellationToken());
    co_await SignalStaggered(PlayerList(ObjectLabel::Key::PlayerTwo, false));
}

engine::Task<> MinigameEndInterstitialPhase::PerformDestroyParallelPhase() {
    // Both lists are taken before either side starts, so a destruction on one side cannot change
    // the other's selection.
    std::vector<Destructible*> playerOne = PlayerList(ObjectLabel::Key::PlayerOne, true);
    std::vector<Destructible*> playerTwo = PlayerList(ObjectLabel::Key::PlayerTwo, false);
    std::vector<engine::Task<>> sides;
    sides.push_back(SignalStaggered(std::move(playerOne)));
    sides.push_back(SignalStaggered(std::move(playerTwo)));
    co_await engine::WhenAll(std::move(sides));
}

engine::Task<> MinigameEndInterstitialPhase::PerformDelayPhase() {
    co_await engine::Delay(delaySeconds, destroyCancellationToken());
}

engine::Task<> MinigameEndInterstitialPhase::PerformManualPhase() {
    // The event handler and the cancellation callback share this source, and whichever fires ends
    // the wait. A trigger raised before the handler is added is not remembered, so the step must
    // be running first.
    auto raised = std::make_shared<engine::CompletionSource<>>();
    const engine::EventHandle handle = onManualTriggered.Add([raised] { raised->SetResult(); });
    // A local copy, because the component may be gone when the wait ends.
    const engine::CancellationToken token = destroyCancellationToken();
    auto registration = token.Register([raised] { raised->SetCanceled(); });
    std::exception_ptr failure;
    try {
        co_await raised->GetTask();
    } catch (...) {
        // Kept and rethrown later, so that the handler is removed after a failure as well as after
        // a normal end.
        failure = std::current_exception();
    }
    // After cancellation the component, and with it the event, may no longer exist, so its member
    // is left untouched.
    if (!token.IsCancellationRequested()) onManualTriggered.Remove(handle);
    if (failure) std::rethrow_exception(failure);
}

void MinigameEndInterstitialPhase::TriggerManualPhaseComplete() {
    // The event resumes the wait in PerformManualPhase; the guard keeps a stray call during
    // another action from reaching its listeners.
    if (phaseAction == PhaseAction::Manual) onManualTriggered.Invoke();
}

}  // namespace Fizzmoor::Common
