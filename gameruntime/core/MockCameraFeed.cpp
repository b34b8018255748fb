#include "gameruntime/core/MockCameraFeed.h"

#include "bodytracking/detection/CvDetectionManager.h"
#include "engine/core/GameObject.h"
#include "engine/render/Texture.h"

namespace Fizzmoor::Common {

void MockCameraFeed::OnFrame() {
    Lumo::CvDetectionManager* manager = detectionManager.get();
    if (!manager || !manager->gameObject().activeInHierarchy()) return;
    manager->captureCameraFrame.Invoke(Lumo::FrameInformation{engine::Texture::Black(), false});
}

}  // namespace Fizzmoor::Common
