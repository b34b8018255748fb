/*
 * Plain factories: each call makes a new session object that the caller owns, and the screen
 * orientation is read once, at the time of the call.
 */
#include "bodytracking/frames/CameraManager.h"

#include "bodytracking/frames/OrientationUtil.h"

namespace Lumo {

std::unique_ptr<PixelBufferCamera> CameraManager::CreatePixelBufferCamera(int32_t w, int32_t h, bool isFrontCamera) {
    return std::make_unique<PixelBufferCamera>(w, h, 30, isFrontCamera, OrientationUtil::ScreenOrientation());
}

std::unique_ptr<ExternalTextureCamera> CameraManager::CreateExternalTextureCamera(int32_t w, int32_t h) {
    return std::make_unique<ExternalTextureCamera>(w, h, 30);
}

}  // namespace Lumo
