#pragma once

#include "engine/core/GameObject.h"

#include <string>

class SceneObjectExtensions {
public:
    // The names from the root down to the object, joined by " | ".
    static std::string GetSceneObjectPath(const engine::GameObject& object) { return object.GetSceneObjectPath(); }
};
