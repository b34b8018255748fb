#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Sprite.h"

#include <memory>

// Picks a picture per platform at start (the Android one on Android, the iOS one elsewhere) and
// puts it into every image of its object; a raw image gets the picture's texture.
class PlatformAwareImage : public engine::Component {
public:
    std::shared_ptr<const engine::ui::Sprite> defaultSprite;  // scene data; no platform selects it
    std::shared_ptr<const engine::ui::Sprite> iosSprite;
    std::shared_ptr<const engine::ui::Sprite> androidSprite;

    void OnStarted() override;
};
