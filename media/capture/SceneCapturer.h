#pragma once

#include "engine/async/Task.h"
#include "media/capture/ImageUtils.h"
#include "media/recording/AspectRatioUtils.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {
class Camera;
class Texture;
}  // namespace engine

namespace Fizzmoor::Common {

// Still pictures of the game view.
class SceneCapturer {
public:
    // Lines of a capture: 240 or 720 (16:9 gives 427 x 240 and 1280 x 720).
    enum class Size : int32_t { P240 = 0, P720 = 1 };

    // At the end of the current engine frame, renders `camera` once into a picture of `size`
    // lines and `aspectRatio` and reads it back into a new texture the caller owns (opaque RGB).
    // Another size throws std::invalid_argument; with nothing being rendered it throws
    // std::runtime_error. `outputType` is accepted and not used. Main thread.
    static engine::Task<std::shared_ptr<engine::Texture>> CaptureAsync(engine::Camera& camera, Size size,
                                                                       AspectRatioUtils::AspectRatio aspectRatio,
                                                                       ImageUtils::OutputType outputType);
    // The same with several cameras drawn in list order into one picture, each over what the
    // earlier ones drew (a camera picture, then the play area over it). No camera throws
    // std::invalid_argument; a camera destroyed before the capture std::runtime_error.
    static engine::Task<std::shared_ptr<engine::Texture>> CaptureAsync(std::vector<engine::Camera*> cameras, Size size,
                                                                       AspectRatioUtils::AspectRatio aspectRatio,
                                                                       ImageUtils::OutputType outputType);

    // The cameras whose drawing shows beneath `camera` on the screen, in drawing order: none when
    // it clears to its own colour or draws into a target of its own, else the active cameras the
    // frame draws on the screen before it (from every loaded scene). Captured before `camera`,
    // they make the picture what the screen shows of it.
    static std::vector<engine::Camera*> CamerasBeneath(const engine::Camera& camera);
};

}  // namespace Fizzmoor::Common
