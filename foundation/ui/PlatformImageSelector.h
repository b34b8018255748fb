#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Sprite.h"

#include <memory>

// At start puts `androidSprite` into its object's image.
class PlatformImageSelector : public engine::Component {
public:
    std::shared_ptr<const engine::ui::Sprite> iosSprite;  // scene data; no platform selects it
    std::shared_ptr<const engine::ui::Sprite> androidSprite;

    void OnStarted() override;
};
