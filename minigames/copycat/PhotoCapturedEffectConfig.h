#pragma once

#include "engine/core/Ref.h"

#include <memory>

namespace engine {
class Camera;
class Texture;
}  // namespace engine

namespace Fizzmoor::CopyCat {

// What one polaroid shows.
struct PhotoCapturedEffectConfig {
    std::shared_ptr<engine::Texture> imageTexture;
    int playerIndex = 0;
    // The player's match score of the round, 0 to 100.
    int score = 0;
    bool isWinner = false;
    // The camera the polaroid's canvas renders for.
    engine::Ref<engine::Camera> camera;
};

}  // namespace Fizzmoor::CopyCat
