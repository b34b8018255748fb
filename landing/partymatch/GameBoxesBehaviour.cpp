/*
 * Runs the box pick in two stages, each with its own set of boxes. After Init hides both sets and
 * the icons are filled in, StartShuffling shows the animated set and opens the pick; the animation
 * event then swaps in the breakable set. The first broken box that holds a game closes the pick
 * and sends its index through selectedIndex.
 */
#include "landing/partymatch/GameBoxesBehaviour.h"

#include "buildingblocks/behaviours/AnimatorController.h"
#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "landing/partymatch/GameBox.h"
#include "landing/partymatch/GameSelectionIcon.h"

#include <fmt/format.h>

namespace Fizzmoor::Common {

namespace {

std::string IndexError(int32_t index, size_t count) {
    return fmt::format("Index is out of bound, current index is {0}, but there are only ${1} icons.", index, count);
}

}  // namespace

void GameBoxesBehaviour::OnStarted() {
    // Without a controller nothing here calls OnShuffleFinished, so the breakable boxes stay
    // hidden unless another caller does.
    if (AnimatorController* controller = boxesAnimatorController.get()) {
        controller->onAnimationEventTriggered.Subscribe([this](const EmptyMessage&) { OnShuffleFinished(); },
                                                        destroyCancellationToken());
    }
}

void GameBoxesBehaviour::Init() {
    if (engine::GameObject* shuffling = boxesForAnimation.get()) shuffling->SetActive(false);
    if (engine::GameObject* breakable = boxesForBreakParent.get()) breakable->SetActive(false);
}

void GameBoxesBehaviour::PopulatePreviewMiniGameIcons(const engine::Prefab* iconTemplate, int32_t index, bool isNew) {
    if (index < 0 || static_cast<size_t>(index) >= boxForAnimationIconParents.size()) {
        engine::LogError(IndexError(index, boxForAnimationIconParents.size()));
        return;
    }
    engine::GameObject* parent = boxForAnimationIconParents[static_cast<size_t>(index)].get();
    if (!parent) return;
    if (!iconTemplate || !iconTemplate->build) {
        // A preview slot with no icon is hidden whole, whereas a breakable box without one stays
        // in place as an empty box.
        parent->SetActive(false);
        return;
    }
    engine::GameObject& icon = engine::Instantiate(*iconTemplate, parent);
    if (auto* selection = icon.GetComponentInChildren<GameSelectionIcon>(true)) selection->isNew = isNew;
}

void GameBoxesBehaviour::PopulateIconInfoAtIndex(const engine::Prefab* iconTemplate, int32_t index, bool isNew) {
    // Both limits apply: with numberOfBoxes at 3 but two entries in boxesForBreak, index 2 is
    // refused before the vector is read.
    if (index < 0 || index >= numberOfBoxes || static_cast<size_t>(index) >= boxesForBreak.size()) {
        engine::LogError(IndexError(index, static_cast<size_t>(numberOfBoxes)));
        return;
    }
    if (GameBox* box = boxesForBreak[static_cast<size_t>(index)].get()) box->SetupGameIcon(*this, index, iconTemplate, isNew);
}

void GameBoxesBehaviour::StartShuffling() {
    if (engine::GameObject* shuffling = boxesForAnimation.get()) shuffling->SetActive(true);
    acceptingCallbacks = true;
}

void GameBoxesBehaviour::OnShuffleFinished() {
    if (engine::GameObject* shuffling = boxesForAnimation.get()) shuffling->SetActive(false);
    if (engine::GameObject* breakable = boxesForBreakParent.get()) breakable->SetActive(true);
}

void GameBoxesBehaviour::OnBoxBroken(int32_t index) {
    // Breaking an empty box returns before the flag is cleared, so players can go on to another
    // box.
    if (index == -1 || !acceptingCallbacks) return;
    // Cleared before the event goes out, so a second box broken in the meantime cannot report
    // another pick; StartShuffling sets it again.
    acceptingCallbacks = false;
    for (const auto& entry : boxesForBreak) {
        if (GameBox* box = entry.get()) box->DisableCollision();
    }
    selectedIndex.Invoke(index);
}

}  // namespace Fizzmoor::Common
