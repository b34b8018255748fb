#pragma once

#include "bodytracking/frames/FrameInformation.h"
#include "bodytracking/records/PoseDetection.h"
#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"

#include <memory>

namespace Lumo {
class CvDetectionManager;
}

namespace Fizzmoor::Common {

// Connects a scene to body tracking: shows the camera picture, forwards every pose detection
// through didCapturePose, applies the letter-box and orientation settings and can create one
// pose-following player object per tracked player. Main thread; the detection manager raises
// both of its events there.
class ARInputConfig : public engine::Component {
public:
    static constexpr float kLandscapeAspect = 16.0f / 9.0f;
    static constexpr float kPortraitAspect = 9.0f / 16.0f;
    static constexpr const char* kMissingDetectionManagerError = "CvDetectionManager is not provided.";
    static constexpr const char* kMissingVideoInputRectError = "Video input rect transform is not provided.";
    static constexpr const char* kMissingPlayerTemplateError = "Player template is not provided.";

    // Player object made per tracked player; its root carries a PoseFollower.
    std::shared_ptr<engine::Prefab> playerTemplate;
    engine::Ref<Lumo::CvDetectionManager> detectionManager;
    // Shows the camera picture.
    engine::Ref<engine::ui::RawImage> videoBackground;
    // Where the main camera renders when letter-boxed.
    std::shared_ptr<engine::RenderTexture> renderTexture;
    // Shows the letter-boxed game picture.
    engine::Ref<engine::ui::Canvas> videoDisplayCanvas;
    engine::Ref<engine::Camera> mainCamera;
    bool enableLetterBox = true;
    bool usePortraitMode = false;
    // The on-screen rectangle of the camera picture, which pose followers map pose pixels onto.
    engine::Ref<engine::ui::RectTransform> videoInputRect;
    // Every pose detection, forwarded.
    engine::Event<std::shared_ptr<Lumo::PoseDetection>> didCapturePose;

    void SetNumPlayers(int numPlayers);
    void TurnOffPreviewVideo();
    // Destroys every pose follower of the loaded scenes at once, then makes "Player", "Player1",
    // ... under this object, one per tracked player.
    void CreatePlayer();
    // Leaves exactly one registration of each handler on the detection manager.
    void ResetInput();
    void UpdateRenderingMode();
    void SetupForLandscapeOrPortrait();

    void HandleCameraFrame(const Lumo::FrameInformation& frame);
    void HandlePose(std::shared_ptr<Lumo::PoseDetection> detection);

    void OnCreated() override;
    void OnStarted() override;
    void OnDeactivated() override;
    void OnDestroyed() override;

private:
    void RemoveHandlers();

    engine::Ref<Lumo::CvDetectionManager> registeredManager_;
    engine::EventHandle frameHandle_ = 0;
    engine::EventHandle poseHandle_ = 0;
};

}  // namespace Fizzmoor::Common
