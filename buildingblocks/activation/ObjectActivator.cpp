/*
 * Applies the optional initial switch-off, then passes the core's states to HandleState, which
 * matches them against the two lists. Without a core the targets just keep their initial setting.
 */
#include "buildingblocks/activation/ObjectActivator.h"

#include "engine/base/Log.h"

#include <algorithm>

namespace Fizzmoor::Common {

void ObjectActivator::SetTargets(bool active) {
    for (const auto& target : targets) {
        if (target) target->SetActive(active);
    }
}

void ObjectActivator::OnCreated() {
    if (targetsStartDisabled) SetTargets(false);
    ARGameCore* core = gameCore.get();
    if (!core) {
        engine::LogError("ObjectActivator: no game core on " + gameObject().GetSceneObjectPath());
        return;
    }
    // The handler captures this, so the subscription is tied to the component's destruction token.
    core->state.Subscribe([this](const ARGameCore::GameState& state) { HandleState(state); })
        .AddTo(destroyCancellationToken());
}

// A state in neither list leaves the targets as they are.
void ObjectActivator::HandleState(ARGameCore::GameState state) {
    const auto contains = [state](const std::vector<ARGameCore::GameState>& states) {
        return std::find(states.begin(), states.end(), state) != states.end();
    };
    if (contains(disabledStates)) SetTargets(false);
    if (contains(enabledStates)) SetTargets(true);
}

}  // namespace Fizzmoor::Common
