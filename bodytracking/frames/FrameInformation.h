#pragma once

#include "engine/render/Texture.h"

#include <memory>

namespace Lumo {

// A picture to display: what the detection manager's captureCameraFrame carries.
struct FrameInformation {
    std::shared_ptr<engine::Texture> texture;
    bool shouldMirror = false;
};

}  // namespace Lumo
