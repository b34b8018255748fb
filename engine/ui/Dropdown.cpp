/*
 * Keeps a list of options with one chosen index, and builds the popup for choosing from scratch
 * each time it opens. Show creates a blocker under the root canvas and a list under the control,
 * with one button per option. A button leads to Choose, which stores the index through SetValue
 * and then tears the popup down through Hide. Changes to the options pass through Clamp or reset
 * the index to 0, so that RefreshShownValue can index the options directly.
 */
#include "engine/ui/Dropdown.h"

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <algorithm>

namespace engine::ui {

namespace {
// Makes the element fill its parent: anchors on opposite corners, with no extra size or offset.
void Stretch(RectTransform& rect) {
    rect.SetAnchorMin(glm::vec2(0.0f));
    rect.SetAnchorMax(glm::vec2(1.0f));
    rect.SetSizeDelta(glm::vec2(0.0f));
    rect.SetAnchoredPosition(glm::vec2(0.0f));
}
}  // namespace

void Dropdown::SetOptions(std::vector<OptionData> options) {
    options_ = std::move(options);
    // Clamps the old index to the new options: value 4 with three options becomes 2 and raises
    // onValueChanged.
    SetValue(value_);
    // SetValue returns early when the index is unchanged, yet the text at that index may be new,
    // so the caption is refreshed regardless.
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    for (const std::string& text : texts) options_.push_back({text, nullptr});
    SetValue(value_);
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<OptionData>& options) {
    options_.insert(options_.end(), options.begin(), options.end());
    SetValue(value_);
    RefreshShownValue();
}

void Dropdown::ClearOptions() {
    options_.clear();
    // The index is reset directly, so clearing raises no onValueChanged.
    value_ = 0;
    RefreshShownValue();
}

int Dropdown::Clamp(int index) const {
    // Without this, the upper bound would be -1, below the lower one, which std::clamp does not
    // allow.
    if (options_.empty()) return 0;
    return std::clamp(index, 0, static_cast<int>(options_.size()) - 1);
}

void Dropdown::SetValue(int index) {
    const int clamped = Clamp(index);
    if (clamped == value_) return;
    value_ = clamped;
    // The caption is updated before the event, so handlers already see the new state.
    RefreshShownValue();
    onValueChanged.Invoke(value_);
}

void Dropdown::SetValueWithoutNotify(int index) {
    value_ = Clamp(index);
    RefreshShownValue();
}

void Dropdown::SetCaptionText(Text* text) {
    captionText_ = text;
    RefreshShownValue();
}

void Dropdown::SetCaptionImage(Image* image) {
    captionImage_ = image;
    RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
    const OptionData* shown = options_.empty() ? nullptr : &options_[static_cast<size_t>(value_)];
    if (Text* caption = captionText_.get()) caption->SetText(shown ? shown->text : std::string());
    if (Image* image = captionImage_.get()) {
        image->SetSprite(shown ? shown->image : nullptr);
        // An option without an image disables the caption image rather than leaving it drawn with
        // no sprite.
        image->SetEnabled(shown && shown->image);
    }
}

std::vector<GameObject*> Dropdown::items() const {
    std::vector<GameObject*> out;
    for (const auto& item : items_) {
        // Items destroyed from elsewhere leave empty references, which are skipped.
        if (item) out.push_back(item.get());
    }
    return out;
}

void Dropdown::Show() {
    if (IsExpanded() || !IsInteractable() || options_.empty()) return;
    Canvas* root = GetComponentInParent<Canvas>();
    if (!root) return;
    Text* caption = captionText_.get();

    // Parented to the root canvas, not the nearest one, so that stretching covers the whole root.
    GameObject& blocker = GameObject::Create("Blocker", &root->rootCanvas().gameObject());
    Stretch(RectTransform::Of(blocker));
    auto& blockerCanvas = blocker.AddComponent<Canvas>();
    blockerCanvas.SetOverrideSorting(true);
    // One below the list: the blocker sorts at 29999 and the list at 30000, so items stay above
    // it.
    blockerCanvas.SetSortingOrder(kListSortingOrder - 1);
    blocker.AddComponent<Image>().SetColor(glm::vec4(0.0f));
    auto& blockerButton = blocker.AddComponent<Button>();
    Navigation none;
    none.mode = Navigation::Mode::None;
    blockerButton.SetNavigation(none);  // pressing it must not take the selection
    blockerButton.onClick.Add([this] { Hide(); }, this);
    blocker_ = &blocker;

    GameObject& list = GameObject::Create("Dropdown List", &gameObject());
    RectTransform& listRect = RectTransform::Of(list);
    listRect.SetAnchorMin({0.0f, 0.0f});
    // Both anchors lie on the control's bottom edge and the pivot is the list's top, so the list
    // hangs below at the control's width.
    listRect.SetAnchorMax({1.0f, 0.0f});
    listRect.SetPivot({0.5f, 1.0f});
    listRect.SetSizeDelta({0.0f, itemHeight_ * static_cast<float>(options_.size())});
    listRect.SetAnchoredPosition(glm::vec2(0.0f));
    auto& listCanvas = list.AddComponent<Canvas>();
    listCanvas.SetOverrideSorting(true);
    listCanvas.SetSortingOrder(kListSortingOrder);
    list.AddComponent<Image>();
    list_ = &list;

    items_.clear();
    Button* current = nullptr;
    for (size_t i = 0; i < options_.size(); ++i) {
        GameObject& item = GameObject::Create("Item " + std::to_string(i) + ": " + options_[i].text, &list);
        RectTransform& itemRect = RectTransform::Of(item);
        itemRect.SetAnchorMin({0.0f, 1.0f});
        itemRect.SetAnchorMax({1.0f, 1.0f});
        itemRect.SetPivot({0.5f, 1.0f});
        itemRect.SetSizeDelta({0.0f, itemHeight_});
        // Items stack downwards from the list's top: at height 40, item 2 sits at -80.
        itemRect.SetAnchoredPosition({0.0f, -itemHeight_ * static_cast<float>(i)});
        item.AddComponent<Image>();
        auto& button = item.AddComponent<Button>();
        Navigation vertical;
        vertical.mode = Navigation::Mode::Vertical;
        button.SetNavigation(vertical);
        const int index = static_cast<int>(i);
        button.onClick.Add([this, index] { Choose(index); }, this);
        GameObject& label = GameObject::Create("Item Label", &item);
        Stretch(RectTransform::Of(label));
        auto& text = label.AddComponent<Text>();
        text.SetText(options_[i].text);
        // Option text is shown literally, so markup in it is not interpreted.
        text.SetRichText(false);
        if (caption) {
            text.SetFont(caption->font());
            text.SetFontSize(caption->fontSize());
            text.SetColor(caption->color());
            text.SetAlignment(caption->alignment());
        }
        items_.emplace_back(&item);
        if (index == value_) current = &button;
    }
    // Starting on the current option lets the arrow keys move from there.
    if (current) current->Select();
}

void Dropdown::Choose(int index) {
    // Handlers of onValueChanged run while the list is still open; choosing the current option
    // raises nothing but still closes it.
    SetValue(index);
    Hide();
    // A handler may have deactivated the dropdown, in which case it must not take the selection
    // back.
    if (isActiveAndEnabled()) Select();
}

void Dropdown::Hide() {
    if (GameObject* list = list_.get()) Destroy(list);
    if (GameObject* blocker = blocker_.get()) Destroy(blocker);
    // Clearing the references makes IsExpanded false at once, so Show can build a new list.
    list_.reset();
    blocker_.reset();
    items_.clear();
}

void Dropdown::OnPointerClick(PointerEventData&) {
    Show();
}

void Dropdown::OnSubmit() {
    Show();
}

void Dropdown::OnCancel() {
    Hide();
}

void Dropdown::OnDeactivated() {
    // The blocker lives under the root canvas, so deactivating the control alone would leave it
    // behind.
    Hide();
    Selectable::OnDeactivated();
}

}  // namespace engine::ui
