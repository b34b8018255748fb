#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "minigames/copycat/CopyCatGameConfig.h"

#include <memory>

namespace engine {
class Renderer;
}

namespace Fizzmoor::CopyCat {

// The on-screen camera picture of the stage.
class CameraBehaviour : public engine::Component {
public:
    std::shared_ptr<const CopyCatGameConfig> gameConfig;  // not read
    engine::Ref<engine::Renderer> spriteRenderer;

    void ShowAndPlayCountdown();
    void Hide();
};

}  // namespace Fizzmoor::CopyCat
