#pragma once

namespace engine {
class GameObject;
}

namespace engine::ui {

class Graphic;

// A graphic under a screen point; UiSystem::RaycastAll lists them topmost first.
struct RaycastResult {
    GameObject* gameObject = nullptr;
    Graphic* graphic = nullptr;
    int sortingOrder = 0;
};

}  // namespace engine::ui
