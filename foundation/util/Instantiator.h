#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"

// Makes a copy of its template as a child of its own object; called from scene-bound events.
class Instantiator : public engine::Component {
public:
    engine::Prefab templateObject;

    engine::GameObject* Instantiate() {
        if (!templateObject.build) return nullptr;
        return &engine::Instantiate(templateObject, &gameObject());
    }
};
