#pragma once

#include "engine/core/GameObject.h"

// Deactivates its object in this build.
class DisableInRelease : public engine::Component {
public:
    void OnStarted() override { gameObject().SetActive(false); }
};
