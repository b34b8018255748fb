#pragma once

#include "engine/core/GameObject.h"

// Deactivates its object when the app plays (always, outside the editor's edit mode).
class DisableInPlay : public engine::Component {
public:
    void OnStarted() override { gameObject().SetActive(false); }
};
