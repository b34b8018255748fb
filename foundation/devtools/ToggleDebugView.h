#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

#include <vector>

// Makes the listed objects' sprites see-through (alpha 100/255) at start, when enabled.
class ToggleDebugView : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> components;
    bool enabled = false;

    void OnStarted() override;
};
