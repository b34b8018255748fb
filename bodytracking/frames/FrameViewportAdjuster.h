#pragma once

#include "bodytracking/frames/FrameInformation.h"
#include "bodytracking/frames/FrameViewportAdjusterButton.h"
#include "bodytracking/frames/FrameViewportAdjustment.h"
#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"

#include <memory>

namespace engine::ui {
class CanvasGroup;
class RawImage;
class Text;
}  // namespace engine::ui

namespace Lumo {

// The internal on-screen dialog that pans and zooms an adjustment (the persisted one) with the
// arrow keys and Return (or the first joystick button). Pages change by fading out to the
// middle of the transition, swapping the page and fading in; the None page closes and destroys
// the dialog. Made from a template; main thread.
class FrameViewportAdjuster : public engine::Component {
public:
    enum class Dialog { None = 0, Main = 1, Move = 2, Refine = 3, Zoom = 4, Reset = 5 };

    // Template settings.
    // Pan/tilt step as a fraction of the frame.
    float moveStep = 0.05f;
    float zoomStep = 0.1f;
    // Seconds of one fade.
    float transitionDuration = 0.25f;
    engine::ui::CanvasGroup* dialogCanvasGroup = nullptr;
    engine::ui::Text* titleLabel = nullptr;
    FrameViewportAdjusterButton* centerButton = nullptr;
    FrameViewportAdjusterButton* topButton = nullptr;
    FrameViewportAdjusterButton* leftButton = nullptr;
    FrameViewportAdjusterButton* bottomButton = nullptr;
    FrameViewportAdjusterButton* rightButton = nullptr;
    engine::ui::RawImage* previewImage = nullptr;

    // Set by whoever opens it: the scene's detection manager (its lifetime) with its camera-frame
    // event, and the adjustment to edit. Without them the dialog shows no preview, and its buttons
    // change nothing.
    engine::Ref<engine::Component> detectionManager;
    engine::Event<const FrameInformation&>* captureCameraFrame = nullptr;
    std::shared_ptr<FrameViewportAdjustment> adjustment;

    // 0.5 = the dialog is invisible and its page may change.
    float transitionProgress = 0.0f;
    Dialog activeDialog = Dialog::None;
    Dialog nextDialog = Dialog::None;
    bool firstFrame = true;

    void SwitchDialog(Dialog dialog);
    // The edited adjustment's ResetValue.
    void Reset();
    // pan, tilt, zoom in steps; finely: half a step, smaller the more the picture is zoomed.
    void Adjust(float pan, float tilt, float zoom, bool finely);
    void OnCaptureCameraFrame(const FrameInformation& frameInformation);

    void OnStarted() override;
    void OnFrame() override;
    void OnDestroyed() override;

    // The dialog on its own canvas over everything: the title above the camera preview, and the
    // five buttons in a cross beside it (up, left, centre, right, down), as the keys lie.
    static engine::Prefab Template();

private:
    void UpdateTransition();
    void UpdateDialog();
    void DetectKeys();
    void UpdateDialogContent();
    void AdjustValue(glm::vec3 delta);

    engine::EventHandle frameHandle_ = 0;
};

}  // namespace Lumo
