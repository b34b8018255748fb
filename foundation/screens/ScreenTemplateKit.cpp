/*
 * Creates the basic interface elements that screen templates are assembled from. Element makes a
 * sized, positioned child object, and the fills, labels and buttons all start from it and add
 * their components. KeyLabel extends Label with a localised string, and KeyButton uses one or the
 * other for its caption. Nothing is kept between calls: objects belong to the tree under the given
 * parent, and callers receive references to them.
 */
#include "foundation/screens/ScreenTemplateKit.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "foundation/localisation/LocalizedStringComponent.h"

using engine::GameObject;
using engine::ui::RectTransform;

GameObject& ScreenTemplateKit::Element(GameObject& parent, const std::string& name, glm::vec2 size, glm::vec2 position) {
    GameObject& object = GameObject::Create(name, &parent);
    RectTransform& rect = RectTransform::Of(object);
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition(position);
    return object;
}

void ScreenTemplateKit::ScreenRoot(GameObject& screen) {
    RectTransform& rect = RectTransform::Of(screen);
    rect.SetAnchorMin({0.0f, 0.0f});
    // With the anchors on opposite corners the size delta is added to the parent's size, so zero
    // means exactly as large as the parent.
    rect.SetAnchorMax({1.0f, 1.0f});
    rect.SetSizeDelta({0.0f, 0.0f});
    rect.SetAnchoredPosition({0.0f, 0.0f});
    screen.AddComponent<engine::ui::Canvas>();
    screen.AddComponent<engine::ui::CanvasGroup>();
}

engine::ui::ProceduralImage& ScreenTemplateKit::Fill(GameObject& parent, const std::string& name, glm::vec4 color) {
    // The zero size is correct only together with the stretched anchors set below, where it means
    // no margin. Taps pass through unless the caller turns the raycast target on.
    GameObject& object = Element(parent, name, {0.0f, 0.0f}, {0.0f, 0.0f});
    RectTransform& rect = RectTransform::Of(object);
    rect.SetAnchorMin({0.0f, 0.0f});
    rect.SetAnchorMax({1.0f, 1.0f});
    auto& image = object.AddComponent<engine::ui::ProceduralImage>();
    image.SetColor(color);
    image.SetRaycastTarget(false);
    return image;
}

engine::ui::Text& ScreenTemplateKit::Label(GameObject& parent, const std::string& name, glm::vec2 size, glm::vec2 position,
                                           float fontSize, engine::ui::UiTextAlignment alignment) {
    auto& text = Element(parent, name, size, position).AddComponent<engine::ui::Text>();
    text.SetFontSize(fontSize);
    text.SetAlignment(alignment);
    text.SetColor(kText);
    text.SetRaycastTarget(false);
    return text;
}

engine::ui::Text& ScreenTemplateKit::KeyLabel(GameObject& parent, const std::string& key, glm::vec2 size, glm::vec2 position,
                                              float fontSize, engine::ui::UiTextAlignment alignment) {
    // The key doubles as the object's name, and the text is set only once the localised string
    // reports a value.
    engine::ui::Text& text = Label(parent, key, size, position, fontSize, alignment);
    auto& localized = text.gameObject().AddComponent<LocalizedStringComponent>();
    engine::Ref<engine::ui::Text> weak(&text);
    // Registered before the string reference is set, so that the first value is not missed. The
    // weak reference covers an update that arrives after the label is destroyed.
    localized.updateString.Add([weak](const std::string& value) {
        if (weak) weak->SetText(value);
    });
    localized.SetStringReference(LocalizedStringKey::LocalizationStringEntry{LocalizationTableName::Main, key});
    return text;
}

engine::ui::Button& ScreenTemplateKit::KeyButton(GameObject& parent, const std::string& name, const std::string& key,
                                                 glm::vec2 size, glm::vec2 position, glm::vec4 color, const std::string& text) {
    GameObject& object = Element(parent, name, size, position);
    auto& image = object.AddComponent<engine::ui::ProceduralImage>();
    image.SetColor(color);
    // Half the height gives fully round ends: a button 72 high gets a radius of 36, and a 64 x 64
    // one becomes a circle.
    image.SetRadius(size.y * 0.5f);
    auto& button = object.AddComponent<engine::ui::Button>();
    // The caption has the button's full size and is no raycast target, so it does not take taps
    // from the button.
    if (key.empty()) {
        Label(object, "Label", size, {0.0f, 0.0f}, kBodySize, engine::ui::UiTextAlignment::Center).SetText(text);
    } else {
        KeyLabel(object, key, size, {0.0f, 0.0f}, kBodySize);
    }
    return button;
}
