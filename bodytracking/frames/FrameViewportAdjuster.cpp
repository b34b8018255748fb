/*
 * Runs a dialog of five buttons and a camera preview through which the user edits a viewport
 * adjustment. A button or its key changes the adjustment, asks SwitchDialog for another page, or
 * both. A page change fades the old page out, swaps title and actions at the midpoint and fades
 * the new one in; asking for the None page destroys the object at the midpoint instead. Each frame
 * moves the fade, then swaps the page, then reads the keys, so keys meet the actions of the page
 * just put in place. Preview pictures arrive separately, through the captureCameraFrame
 * subscription.
 */
#include "bodytracking/frames/FrameViewportAdjuster.h"

#include "bodytracking/records/SceneObjectUtils.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/render/TextureIds.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Lumo {
namespace {

engine::ui::Text& AdjusterLabel(engine::GameObject& parent, float fontSize) {
    engine::GameObject& object = engine::GameObject::Create("Label", &parent);
    auto& rect = engine::ui::RectTransform::Of(object);
    rect.SetAnchorMin({0.0f, 0.0f});
    rect.SetAnchorMax({1.0f, 1.0f});
    rect.SetSizeDelta({0.0f, 0.0f});
    auto& text = object.AddComponent<engine::ui::Text>();
    text.SetFontSize(fontSize);
    text.SetColor({1.0f, 1.0f, 1.0f, 1.0f});
    text.SetAlignment(engine::ui::Text::Alignment::Center);
    // The text covers the whole button, so it must let clicks through to the control beneath it.
    text.SetRaycastTarget(false);
    return text;
}

FrameViewportAdjusterButton& AdjusterButton(engine::GameObject& parent, const char* name, glm::vec2 position) {
    engine::GameObject& object = engine::GameObject::Create(name, &parent);
    auto& rect = engine::ui::RectTransform::Of(object);
    rect.SetSizeDelta({170.0f, 110.0f});
    rect.SetAnchoredPosition(position);
    object.AddComponent<engine::ui::Image>().SetColor({0.22f, 0.32f, 0.58f, 0.95f});
    auto& control = object.AddComponent<engine::ui::Button>();
    auto& button = object.AddComponent<FrameViewportAdjusterButton>();
    button.button = &control;
    button.label = &AdjusterLabel(object, 34.0f);
    return button;
}

}  // namespace

engine::Prefab FrameViewportAdjuster::Template() {
    return {"FrameViewportAdjuster", [](engine::GameObject& root) {
                auto& rootRect = engine::ui::RectTransform::Of(root);
                rootRect.SetAnchorMin({0.0f, 0.0f});
                rootRect.SetAnchorMax({1.0f, 1.0f});
                rootRect.SetSizeDelta({0.0f, 0.0f});
                auto& canvas = root.AddComponent<engine::ui::Canvas>();
                // Below the runtime status bar, above every scene's own canvases.
                canvas.SetSortingOrder(31000);
                auto& scaler = root.AddComponent<engine::ui::CanvasScaler>();
                scaler.SetUiScaleMode(engine::ui::CanvasScaler::ScaleMode::ScaleWithScreenSize);
                scaler.SetReferenceResolution({1920.0f, 1080.0f});
                scaler.SetMatchWidthOrHeight(1.0f);
                // Added before the widgets so that each can be stored in it as it is made. The
                // code that uses these pointers checks them for null, so a layout may leave some
                // out.
                auto& adjuster = root.AddComponent<FrameViewportAdjuster>();

                engine::GameObject& dialog = engine::GameObject::Create("Dialog", &root);
                auto& dialogRect = engine::ui::RectTransform::Of(dialog);
                dialogRect.SetSizeDelta({1500.0f, 760.0f});
                dialog.AddComponent<engine::ui::Image>().SetColor({0.04f, 0.05f, 0.08f, 0.97f});
                adjuster.dialogCanvasGroup = &dialog.AddComponent<engine::ui::CanvasGroup>();

                engine::GameObject& title = engine::GameObject::Create("Title", &dialog);
                auto& titleRect = engine::ui::RectTransform::Of(title);
                titleRect.SetAnchorMin({0.0f, 1.0f});
                titleRect.SetAnchorMax({1.0f, 1.0f});
                titleRect.SetPivot({0.5f, 1.0f});
                titleRect.SetSizeDelta({0.0f, 90.0f});
                titleRect.SetAnchoredPosition({0.0f, -10.0f});
                adjuster.titleLabel = &AdjusterLabel(title, 52.0f);

                // The preview keeps the camera's aspect inside this frame (16:9 here).
                engine::GameObject& frame = engine::GameObject::Create("PreviewFrame", &dialog);
                auto& frameRect = engine::ui::RectTransform::Of(frame);
                frameRect.SetSizeDelta({880.0f, 495.0f});
                frameRect.SetAnchoredPosition({-270.0f, -40.0f});
                frame.AddComponent<engine::ui::Image>().SetColor({0.0f, 0.0f, 0.0f, 1.0f});
                engine::GameObject& preview = engine::GameObject::Create("Preview", &frame);
                engine::ui::RectTransform::Of(preview).SetSizeDelta({880.0f, 495.0f});
                adjuster.previewImage = &preview.AddComponent<engine::ui::RawImage>();
                preview.SetActive(false);

                // Centre of the button cross. Buttons are 170 x 110, so offsets of 190 and 130
                // leave gaps of 20. The cross spans x from 195 to 745, between the preview's right
                // edge at 170 and the dialog's at 750.
                const glm::vec2 cross{470.0f, -40.0f};
                adjuster.centerButton = &AdjusterButton(dialog, "CenterButton", cross);
                adjuster.topButton = &AdjusterButton(dialog, "TopButton", cross + glm::vec2(0.0f, 130.0f));
                adjuster.bottomButton = &AdjusterButton(dialog, "BottomButton", cross + glm::vec2(0.0f, -130.0f));
                adjuster.leftButton = &AdjusterButton(dialog, "LeftButton", cross + glm::vec2(-190.0f, 0.0f));
                adjuster.rightButton = &AdjusterButton(dialog, "RightButton", cross + glm::vec2(190.0f, 0.0f));
            }};
}

void FrameViewportAdjuster::OnStarted() {
    // The midpoint of a page change: alpha is 0 there and UpdateDialog accepts a new page, so the
    // first page only has to fade in.
    transitionProgress = 0.5f;
    nextDialog = Dialog::Main;
    UpdateTransition();
    UpdateDialog();
    if (detectionManager && captureCameraFrame) {
        // The handler holds a bare `this`, so OnDestroyed has to remove it before the object goes
        // away.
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

// Progress 0 to 0.5 fades the old page out and 0.5 to 1 fades the new one in. With a duration of
// 0.4 s and frames of 0.02 s, each frame adds 0.05, so each half takes about ten frames.
void FrameViewportAdjuster::UpdateTransition() {
    if (transitionProgress >= 1.0f) return;
    // With no page to follow there is nothing to fade in, so the dialog stays invisible at the
    // midpoint.
    if (transitionProgress >= 0.5f && nextDialog == Dialog::None) return;
    if (transitionDuration > 0.0f) {
        // While firstFrame is set the elapsed time is not counted, so the opening fade starts from
        // alpha 0 however long that frame took.
        if (!firstFrame) {
            const float limit = nextDialog != Dialog::None ? 1.0f : 0.5f;
            transitionProgress = std::min(limit, transitionProgress + engine::Time::deltaTime() / transitionDuration);
        }
        // Distance from the midpoint, doubled: 1 at progress 0, 0 at 0.5 and 1 again at 1.
        if (dialogCanvasGroup) dialogCanvasGroup->SetAlpha(std::fabs((transitionProgress - 0.5f) * 2.0f));
    } else {
        // Without a duration the change is immediate; this also passes the midpoint, so
        // UpdateDialog swaps the page in the same frame.
        transitionProgress = 1.0f;
        if (dialogCanvasGroup) dialogCanvasGroup->SetAlpha(1.0f);
    }
}

void FrameViewportAdjuster::UpdateDialog() {
    // Tested with "less than" because a long frame can jump over 0.5; the swap then happens at the
    // first progress at or beyond it.
    if (activeDialog == nextDialog || transitionProgress < 0.5f) return;
    activeDialog = nextDialog;
    UpdateDialogContent();
    // UpdateDialogContent has just emptied the buttons for this page, so the DetectKeys call that
    // still follows in OnFrame finds no action left from the old page.
    if (activeDialog == Dialog::None) engine::Destroy(&gameObject());
}

// Only records the wish; the content changes later, in UpdateDialog. Until then the old page's
// actions stay in place, so a further press can still choose another target. Going back to the
// page still active just fades it in again without rebuilding it.
void FrameViewportAdjuster::SwitchDialog(Dialog dialog) {
    if (dialog == nextDialog) return;
    nextDialog = dialog;
    // Mirrors the progress around the midpoint so that alpha does not jump: 0.8 becomes 0.2, both
    // with alpha 0.6, and a finished 1 becomes 0. At or below 0.5 the fade-out is already under
    // way and simply goes on.
    if (transitionProgress > 0.5f) transitionProgress = 1.0f - transitionProgress;
}

// Keys go through the buttons, so they do whatever the active page assigned. Keys pressed in the
// same frame are handled in the order below, and since the page is not swapped in between, the
// last page request wins.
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
        // Chosen before the move below, which may leave `action` empty. A button without an action
        // also loses its text.
        const char* label = action ? text : "";
        button->SetAction(label, std::move(action));
    };
    auto page = [this](Dialog dialog) -> Action { return [this, dialog] { SwitchDialog(dialog); }; };
    // The delta is fixed when the page is built, so a changed moveStep or zoomStep takes effect at
    // the next visit to the page.
    auto move = [this](float x, float y, float z) -> Action { return [this, x, y, z] { AdjustValue({x, y, z}); }; };
    // Keeps only the direction; Adjust works out the step at each press, from the zoom at that
    // moment.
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
    // x and y shift the viewport's centre as fractions of the part being adjusted, with y counted
    // downward in the displayed picture: y = -0.1 puts the centre at 0.4 of the height. UP
    // therefore subtracts.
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
    // A larger z selects a smaller part, 1/z of each side, so IN adds: z = 2 shows half the width
    // and half the height.
    case Dialog::Zoom:
        title("ZOOM");
        set(centerButton, "OK", page(Dialog::Main));
        set(topButton, "IN", move(0, 0, zoomStep));
        set(leftButton, "", nullptr);
        set(bottomButton, "OUT", move(0, 0, -zoomStep));
        set(rightButton, "", nullptr);
        break;
    // The centre button has no action on this page, so Return and the joystick button neither
    // confirm nor cancel.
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
    // Dividing by the zoom keeps the step equally large on screen: with moveStep 0.1 and z = 2 the
    // step is 0.025 of the picture, which shows as 0.05 of the view, the same as at z = 1. The
    // zoom must not be zero.
    if (finely) step = step * 0.5f / adjustment->GetValue().z;
    adjustment->AdjustValue({step * pan, step * tilt, (finely ? 0.5f : 1.0f) * zoomStep * zoom});
}

void FrameViewportAdjuster::OnCaptureCameraFrame(const FrameInformation& frameInformation) {
    // Without a texture the last picture stays on show.
    if (!previewImage || !frameInformation.texture) return;
    const auto& texture = frameInformation.texture;
    engine::ui::TextureRef ref;
    ref.id = engine::TextureIds::IdOf(texture);
    ref.width = texture->width();
    ref.height = texture->height();
    previewImage->SetTexture(ref);
    // The template hides the preview until there is a picture to show.
    if (!previewImage->gameObject().activeSelf()) previewImage->gameObject().SetActive(true);
    engine::ui::RectTransform& rect = previewImage->rectTransform();
    engine::Transform& transform = previewImage->transform();
    if (engine::Transform* parent = transform.parent(); parent && texture->width() > 0 && texture->height() > 0) {
        const engine::ui::Rect area = engine::ui::RectTransform::Of(parent->gameObject()).rect();
        // The smaller ratio fits the whole picture inside the frame: 640 x 480 in 880 x 495 gives
        // min(1.375, 1.03125), so 660 x 495 with bars at the sides.
        const float scale = std::min(area.width / texture->width(), area.height / texture->height());
        rect.SetSizeDelta({texture->width() * scale, texture->height() * scale});
    }
    // Set again for every picture, so a change of the source's mirroring is followed.
    transform.SetLocalScale(SceneObjectUtils::LocalScaleForMirror(transform.localScale(), frameInformation.shouldMirror));
}

}  // namespace Lumo
