/*
 * Builds the alert dialog's object tree in code and hands it out as a prefab. Make stores the
 * chosen width in a build function, and Build fills the root when that function runs. Build places
 * the elements with the small helpers, stores them in the fields of the AlertDialogView on the
 * root, and last connects the two buttons' clicks to it. Texts and visibility come later, from the
 * model that the view is given.
 */
#include "foundation/views/AlertDialogTemplate.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "foundation/views/AlertDialogView.h"

namespace {

using engine::GameObject;
using engine::ui::RectTransform;
using engine::ui::UiTextAlignment;

constexpr glm::vec4 kDim{0.0f, 0.0f, 0.0f, 0.55f};
constexpr glm::vec4 kPanel{0.16f, 0.13f, 0.32f, 1.0f};
constexpr glm::vec4 kLeftButton{0.35f, 0.33f, 0.48f, 1.0f};
constexpr glm::vec4 kRightButton{0.98f, 0.42f, 0.25f, 1.0f};
constexpr glm::vec4 kBodyText{0.92f, 0.92f, 0.96f, 1.0f};

// Creates a child with a size and a position and returns it, so that callers can add the visible
// components themselves.
GameObject& Element(GameObject& parent, const std::string& name, glm::vec2 size, glm::vec2 position) {
    GameObject& object = GameObject::Create(name, &parent);
    RectTransform& rect = RectTransform::Of(object);
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition(position);
    return object;
}

engine::ui::Text& Label(GameObject& parent, const std::string& name, glm::vec2 size, glm::vec2 position,
                        float fontSize, UiTextAlignment alignment) {
    auto& text = Element(parent, name, size, position).AddComponent<engine::ui::Text>();
    text.SetFontSize(fontSize);
    text.SetAlignment(alignment);
    text.SetColor(kBodyText);
    // Labels let clicks pass through to the button or field they lie on. The content text switches
    // this back on for its links.
    text.SetRaycastTarget(false);
    return text;
}

// The button is returned and its label comes back through the last parameter, because the dialog
// stores both.
engine::ui::Button& MakeButton(GameObject& parent, const std::string& name, glm::vec2 size, glm::vec2 position,
                               glm::vec4 color, engine::ui::Text*& label) {
    GameObject& object = Element(parent, name, size, position);
    object.AddComponent<engine::ui::Image>().SetColor(color);
    auto& button = object.AddComponent<engine::ui::Button>();
    label = &Label(object, "Label", size, {0.0f, 0.0f}, 30.0f, UiTextAlignment::Center);
    return button;
}

// The wide flag changes the widths alone; heights, positions along y and wiring are the same in
// both forms.
void Build(GameObject& root, bool wide) {
    RectTransform::Of(root);
    root.AddComponent<engine::ui::Canvas>();
    root.AddComponent<engine::ui::CanvasGroup>();
    auto& dialog = root.AddComponent<AlertDialogView>();

    // The anchors sit at opposite corners of the parent, so a size of zero adds nothing to it and
    // the dim covers the whole canvas.
    GameObject& dim = Element(root, "Dim", {0.0f, 0.0f}, {0.0f, 0.0f});
    RectTransform& dimRect = RectTransform::Of(dim);
    dimRect.SetAnchorMin({0.0f, 0.0f});
    dimRect.SetAnchorMax({1.0f, 1.0f});
    dim.AddComponent<engine::ui::Image>().SetColor(kDim);

    const float width = wide ? 880.0f : 640.0f;
    // Leaves a margin of 40 on each side: 560 of 640, or 800 of 880 when wide.
    const float inner = width - 80.0f;
    GameObject& panel = Element(root, "Panel", {width, 440.0f}, {0.0f, 0.0f});
    panel.AddComponent<engine::ui::Image>().SetColor(kPanel);

    // Positions count from the middle of the panel, which reaches from -220 to 220. The title
    // takes 130 to 190, the content -10 to 120, the field -78 to -22 and the buttons -200 to -120,
    // so a taller element needs the others moved.
    dialog.titleText = &Label(panel, "Title", {inner, 60.0f}, {0.0f, 160.0f}, 40.0f, UiTextAlignment::Center);
    dialog.contentText = &Label(panel, "Content", {inner, 130.0f}, {0.0f, 55.0f}, 28.0f, UiTextAlignment::Top);
    dialog.contentText->SetRaycastTarget(true);  // clicks on links

    GameObject& fieldObject = Element(panel, "InputField", {inner, 56.0f}, {0.0f, -50.0f});
    fieldObject.AddComponent<engine::ui::Image>().SetColor(AlertDialogView::kValidInputColor);
    auto& field = fieldObject.AddComponent<engine::ui::InputField>();
    // Text and placeholder share one rectangle, 12 narrower than the field on each side, so typed
    // text appears where the hint was.
    field.SetTextComponent(&Label(fieldObject, "Text", {inner - 24.0f, 56.0f}, {0.0f, 0.0f}, 26.0f, UiTextAlignment::Left));
    engine::ui::Text& placeholder =
        Label(fieldObject, "Placeholder", {inner - 24.0f, 56.0f}, {0.0f, 0.0f}, 26.0f, UiTextAlignment::Left);
    placeholder.SetColor({1.0f, 1.0f, 1.0f, 0.5f});
    field.SetPlaceholder(&placeholder);
    dialog.inputField = &field;

    // Two buttons and a gap of 30 fill the inner width. In the narrow form each is (560 - 30) / 2
    // = 265 wide with its centre 147.5 from the middle, so its outer edge lies at 280, half of
    // 560.
    const glm::vec2 buttonSize{(inner - 30.0f) / 2.0f, 80.0f};
    const float buttonX = (buttonSize.x + 30.0f) / 2.0f;
    engine::ui::Text* leftLabel = nullptr;
    engine::ui::Text* rightLabel = nullptr;
    engine::ui::Button& left = MakeButton(panel, "LeftButton", buttonSize, {-buttonX, -160.0f}, kLeftButton, leftLabel);
    engine::ui::Button& right = MakeButton(panel, "RightButton", buttonSize, {buttonX, -160.0f}, kRightButton, rightLabel);
    dialog.leftButton = &left;
    dialog.rightButton = &right;
    dialog.leftButtonText = leftLabel;
    dialog.rightButtonText = rightLabel;
    // The click handlers hold a Ref and test it before each call, so they do not rely on the
    // dialog still being there.
    engine::Ref<AlertDialogView> weak(&dialog);
    left.onClick.Add([weak] {
        if (weak) weak->OnTapLeftButton();
    });
    right.onClick.Add([weak] {
        if (weak) weak->OnTapRightButton();
    });
}

}  // namespace

engine::Prefab AlertDialogTemplate::Make(bool wide) {
    // The flag is captured by value because the build function runs after Make has returned.
    return {wide ? "AlertDialogWide" : "AlertDialog", [wide](GameObject& root) { Build(root, wide); }};
}
