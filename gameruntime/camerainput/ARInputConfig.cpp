/*
 * Links a detection manager to the scene: camera frames go onto the background image and poses
 * pass on to the listeners of didCapturePose. On start the render target and aspect are set up
 * first, then ResetInput subscribes to the manager; destruction unsubscribes again. Players are
 * made only when CreatePlayer is called, from the manager's player count, so SetNumPlayers has to
 * come before it.
 */
#include "gameruntime/camerainput/ARInputConfig.h"

#include "buildingblocks/followers/PoseFollower.h"

#include "bodytracking/detection/CvDetectionManager.h"
#include "bodytracking/records/SceneObjectUtils.h"
#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Screen.h"
#include "engine/render/TextureIds.h"

#include <cmath>
#include <string>
#include <vector>

namespace Fizzmoor::Common {

void ARInputConfig::OnCreated() { engine::Screen::SetSleepTimeout(engine::Screen::kNeverSleep); }

void ARInputConfig::OnStarted() {
    UpdateRenderingMode();
    SetupForLandscapeOrPortrait();
    ResetInput();
}

// Leaves a black image instead of the last camera picture. The handlers stay registered, and the
// next frame handled sets the tint back to white.
void ARInputConfig::OnDeactivated() {
    if (engine::ui::RawImage* background = videoBackground.get()) {
        background->SetTexture({});
        background->SetColor({0.0f, 0.0f, 0.0f, 1.0f});
    }
}

void ARInputConfig::OnDestroyed() { RemoveHandlers(); }

void ARInputConfig::SetNumPlayers(int numPlayers) {
    if (Lumo::CvDetectionManager* manager = detectionManager.get()) manager->numOfPlayers = numPlayers;
}

void ARInputConfig::TurnOffPreviewVideo() {
    if (engine::ui::Canvas* canvas = videoDisplayCanvas.get()) canvas->gameObject().SetActive(false);
}

void ARInputConfig::UpdateRenderingMode() {
    // With letterboxing the camera draws into renderTexture; otherwise its target is cleared. The
    // same flag decides whether the canvas is shown, overriding an earlier TurnOffPreviewVideo.
    if (engine::Camera* camera = mainCamera.get()) camera->targetTexture = enableLetterBox ? renderTexture : nullptr;
    if (engine::ui::Canvas* canvas = videoDisplayCanvas.get()) canvas->gameObject().SetActive(enableLetterBox);
}

void ARInputConfig::SetupForLandscapeOrPortrait() {
    if (engine::Camera* camera = mainCamera.get()) {
        // Clears an aspect forced earlier, so that none remains once letterboxing is off.
        camera->ResetAspect();
        if (enableLetterBox) camera->SetAspect(usePortraitMode ? kPortraitAspect : kLandscapeAspect);
    }
    // This platform has no screen orientation to lock for portrait mode.
    if (engine::ui::RectTransform* rect = videoInputRect.get()) {
        const float height = rect->rect().height;
        // The height is kept. With an aspect of 1.6, a height of 800 would give 1280 in landscape
        // and 500 in portrait.
        const float width = usePortraitMode ? height / kLandscapeAspect : height * kLandscapeAspect;
        rect->SetSizeWithCurrentAnchors(engine::ui::RectTransform::Axis::Horizontal, width);
    }
}

void ARInputConfig::RemoveHandlers() {
    // Uses the manager that was subscribed to, since detectionManager may have been changed
    // meanwhile. If it is gone, only the handles are cleared, and repeated calls do nothing more.
    if (Lumo::CvDetectionManager* manager = registeredManager_.get()) {
        manager->captureCameraFrame.Remove(frameHandle_);
        manager->capturePoseDetection.Remove(poseHandle_);
    }
    registeredManager_.reset();
    frameHandle_ = 0;
    poseHandle_ = 0;
}

void ARInputConfig::ResetInput() {
    // Comes first so that calling this again does not deliver frames and poses twice.
    RemoveHandlers();
    Lumo::CvDetectionManager* manager = detectionManager.get();
    if (!manager) return;
    registeredManager_ = manager;
    frameHandle_ = manager->captureCameraFrame.Add(
        [this](const Lumo::FrameInformation& frame) { HandleCameraFrame(frame); }, this);
    poseHandle_ = manager->capturePoseDetection.Add(
        [this](std::shared_ptr<Lumo::PoseDetection> detection) { HandlePose(std::move(detection)); }, this);
}

void ARInputConfig::HandleCameraFrame(const Lumo::FrameInformation& frame) {
    engine::ui::RawImage* background = videoBackground.get();
    if (!background) return;
    background->SetColor({1.0f, 1.0f, 1.0f, 1.0f});
    engine::ui::TextureRef texture;
    if (frame.texture) {
        texture.id = engine::TextureIds::IdOf(frame.texture);
        texture.width = frame.texture->width();
        texture.height = frame.texture->height();
        texture.name = frame.texture->name();
    }
    background->SetTexture(texture);
    engine::Transform& transform = background->transform();
    transform.SetLocalScale(Lumo::SceneObjectUtils::LocalScaleForMirror(transform.localScale(), frame.shouldMirror));
}

void ARInputConfig::HandlePose(std::shared_ptr<Lumo::PoseDetection> detection) { didCapturePose.Invoke(std::move(detection)); }

void ARInputConfig::CreatePlayer() {
    // The missing references are logged before any return, so one call names them all; nothing in
    // the scene is changed until they are all present.
    if (!playerTemplate) engine::LogError(kMissingPlayerTemplateError);
    Lumo::CvDetectionManager* manager = detectionManager.get();
    if (!manager) engine::LogError(kMissingDetectionManagerError);
    engine::ui::RectTransform* rect = videoInputRect.get();
    if (!rect) {
        engine::LogError(kMissingVideoInputRectError);
        return;
    }
    if (!playerTemplate || !manager) return;

    if (engine::SceneManager* scenes = engine::SceneManager::Current()) {
        // Collected as references first: destroying one object can take a child follower with it,
        // and get() then gives null instead of a dangling pointer.
        std::vector<engine::Ref<engine::GameObject>> followers;
        for (PoseFollower* follower : scenes->FindAll<PoseFollower>(true)) followers.emplace_back(&follower->gameObject());
        for (const engine::Ref<engine::GameObject>& object : followers) {
            if (engine::GameObject* alive = object.get()) engine::DestroyImmediate(alive);
        }
    }

    for (int i = 0; i < manager->numOfPlayers; ++i) {
        engine::GameObject& player = engine::Instantiate(*playerTemplate, &gameObject());
        // Two players become "Player" and "Player1", with pose indices 0 and 1.
        player.SetName(i == 0 ? std::string("Player") : "Player" + std::to_string(i));
        if (PoseFollower* follower = player.GetComponent<PoseFollower>()) {
            follower->poseIndex = i;
            follower->videoFrameTransform = rect;
            follower->cvDetectionManager = manager;
        }
    }
}

}  // namespace Fizzmoor::Common
