#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "gameruntime/core/ARGameCore.h"

#include <vector>

namespace Fizzmoor::Common {

// Switches its targets by the single-player core's state: from creation on, for its lifetime, each
// state (the current one first) deactivates the targets when it is in disabledStates, then
// activates them when it is in enabledStates (a state in both ends active).
class ObjectActivator : public engine::Component {
public:
    engine::Ref<ARGameCore> gameCore;
    bool targetsStartDisabled = false;
    std::vector<engine::Ref<engine::GameObject>> targets;
    std::vector<ARGameCore::GameState> enabledStates;
    std::vector<ARGameCore::GameState> disabledStates;

    void OnCreated() override;

private:
    void SetTargets(bool active);
    void HandleState(ARGameCore::GameState state);
};

}  // namespace Fizzmoor::Common
