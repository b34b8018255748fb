#include "bodytracking/frames/FrameViewportAdjuster.h"

#include "bodytracking/records/SceneObjectUtils.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/render/TextureIds.h"
#include "engine/time/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Lumo {

void FrameViewportAdjuster::OnStarted() {
    transitionProgress = 0.5f;
    nextDialog = Dialog::Main;
    UpdateTransition();
    UpdateDialog();
    if (detectionManager && captureCameraFrame) {
        frameHandle_ = captureCameraFrame->Add([this](const FrameInformation& info) { OnCaptureCameraFrame(info); }, this);
    }
}

void FrameViewportAdjuster::OnFrame() {
    UpdateTransition();
    UpdateDialog();
    DetectKeys();
    firstFrame = false;
}

void FrameViewportAdjuster::OnDestroyed() {
    if (detectionManager && captureCameraFrame) captureCameraFrame->Remove(frameHandle_);
    frameHandle_ = 0;
}

void FrameViewportAdjuster::UpdateTransition() {
    if (transitionProgress >= 1.0f) return;
    if (transitionProgress >= 0.5f && nextDialog == Dialog::None) return;
    if (transitionDuration > 0.0f) {
        if (!firstFrame) {
            const float limit = nextDialog != Dialog::None ? 1.0f : 0.5f;
            transitionProgress = std::min(limit, transitionProgress + engine::Time::deltaTime() / transitionDuration);
        }
        if (dialogCanvasGroup) dialogCanvasGroup->SetAlpha(std::fabs((transitionProgress - 0.5f) * 2.0f));
    } else {
        transitionProgress = 1.0f;
        if (dialogCanvasGroup) dialogCanvasGroup->SetAlpha(1.0f);
    }
}

void FrameViewportAdjuster::UpdateDialog() {
    if (activeDialog == nextDialog || transitionProgress < 0.5f) return;
    activeDialog = nextDialog;
    UpdateDialogContent();
    if (activeDialog == Dialog::None) engine::Destroy(&gameObject());
}

void FrameViewportAdjuster::SwitchDialog(Dialog dialog) {
    if (dialog == nextDialog) return;
    nextDialog = dialog;
    if (transitionProgress > 0.5f) transitionProgress = 1.0f - transitionProgress;
}

void FrameViewportAdjuster::DetectKeys() {
    auto press = [](FrameViewportAdjusterButton* button) {
        if (button) button->Invoke();
    };
    if (engine::Input::KeyDown(engine::KeyCode::Return) || engine::Input::KeyDown(engine::KeyCode::JoystickButton0))
        press(centerButton);
    if (engine::Input::KeyDown(engine::KeyCode::UpArrow)) press(topButton);
    if (engine::Input::KeyDown(engine::KeyCode::LeftArrow)) press(leftButton);
    if (engine::Input::KeyDown(engine::KeyCode::DownArrow)) press(bottomButton);
    if (engine::Input::KeyDown(engine::KeyCode::RightArrow)) press(rightButton);
}

void FrameViewportAdjuster::UpdateDialogContent() {
    using Action = std::function<void()>;
    auto title = [this](const char* text) {
        if (titleLabel) titleLabel->SetText(text);
    };
    auto set = [](FrameViewportAdjusterButton* button, const char* text, Action action) {
        if (!button) return;
        const char* label = action ? text : "";
        button->SetAction(label, std::move(action));
    };
    auto page = [this](Dialog dialog) -> Action { return [this, dialog] { SwitchDialog(dialog); }; };
    auto move = [this](float x, float y, float z) -> Action { return [this, x, y, z] { AdjustValue({x, y, z}); }; };
    auto refine = [this](float pan, float tilt) -> Action { return [this, pan, tilt] { Adjust(pan, tilt, 0, true); }; };

    switch (activeDialog) {
    case Dialog::None:
        title("");
        for (auto* button : {centerButton, topButton, leftButton, bottomButton, rightButton}) set(button, "", nullptr);
        break;
    case Dialog::Main:
        title("ADJUST CAMERA");
        set(centerButton, "OK", page(Dialog::None));
        set(topButton, "RESET", page(Dialog::Reset));
        set(leftButton, "ZOOM", page(Dialog::Zoom));
        set(bottomButton, "REFINE", page(Dialog::Refine));
        set(rightButton, "MOVE", page(Dialog::Move));
        break;
    case Dialog::Move:
        title("MOVE");
        set(centerButton, "OK", page(Dialog::Main));
        set(topButton, "UP", move(0, -moveStep, 0));
        set(leftButton, "LEFT", move(-moveStep, 0, 0));
        set(bottomButton, "DOWN", move(0, moveStep, 0));
        set(rightButton, "RIGHT", move(moveStep, 0, 0));
        break;
    case Dialog::Refine:
        title("REFINE");
        set(centerButton, "OK", page(Dialog::Main));
        set(topButton, "UP", refine(0, -1));
        set(leftButton, "LEFT", refine(-1, 0));
        set(bottomButton, "DOWN", refine(0, 1));
        set(rightButton, "RIGHT", refine(1, 0));
        break;
    case Dialog::Zoom:
        title("ZOOM");
        set(centerButton, "OK", page(Dialog::Main));
        set(topButton, "IN", move(0, 0, zoomStep));
        set(leftButton, "", nullptr);
        set(bottomButton, "OUT", move(0, 0, -zoomStep));
        set(rightButton, "", nullptr);
        break;
    case Dialog::Reset:
        title("RESET");
        set(centerButton, "", nullptr);
        set(topButton, "NO", page(Dialog::Main));
        set(leftButton, "", nullptr);
        set(bottomButton, "YES", [this] {
            Reset();
            SwitchDialog(Dialog::Main);
        });
        set(rightButton, "", nullptr);
        break;
    default: throw std::out_of_range("FrameViewportAdjuster: unknown dialog page");
    }
}

void FrameViewportAdjuster::Reset() {
    if (adjustment) adjustment->ResetValue();
}

void FrameViewportAdjuster::AdjustValue(glm::vec3 delta) {
    if (adjustment) adjustment->AdjustValue(delta);
}

void FrameViewportAdjuster::Adjust(float pan, float tilt, float zoom, bool finely) {
    if (!adjustment) return;
    float step = moveStep;
    if (finely) step = step * 0.5f / adjustment->GetValue().z;
    adjustment->AdjustValue({step * pan, step * tilt, (finely ? 0.5f : 1.0f) * zoomStep * zoom});
}

void FrameViewportAdjuster::OnCaptureCameraFrame(const FrameInformation& frameInformation) {
    if (!previewImage || !frameInformation.texture) return;
    const auto& texture = frameInformation.texture;
    engine::ui::TextureRef ref;
    ref.id = engine::TextureIds::IdOf(texture);
    ref.width = texture->width();
    ref.height = texture->height();
    previewImage->SetTexture(ref);
    engine::ui::RectTransform& rect = previewImage->rectTransform();
    engine::Transform& transform = previewImage->transform();
    if (engine::Transform* parent = transform.parent(); parent && texture->width() > 0 && texture->height() > 0) {
        const engine::ui::Rect area = engine::ui::RectTransform::Of(parent->gameObject()).rect();
        const float scale = std::min(area.width / texture->width(), area.height / texture->height());
        rect.SetSizeDelta({texture->width() * scale, texture->height() * scale});
    }
    transform.SetLocalScale(SceneObjectUtils::LocalScaleForMirror(transform.localScale(), frameInformation.shouldMirror));
}

}  // namespace Lumo
