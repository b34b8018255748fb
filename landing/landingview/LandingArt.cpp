/*
 * Builds the landing's interface objects in code, without any stored layout. Element makes a child
 * with a size and position, and Panel, Label, Button and Emblem add components to such a child,
 * while KeyLabel ties a Label to a string table entry. ScreenRoot and BackdropRoot take an object
 * that already exists and fill it out as a full screen. No state is kept between calls; the
 * helpers return references so that a caller can go on adjusting the result.
 */
#include "landing/landingview/LandingArt.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "foundation/localisation/LocalizedStringComponent.h"
#include "landing/gallery/GameEmblem.h"

namespace Fizzmoor::Common {

using engine::GameObject;
using engine::ui::RectTransform;

GameObject& LandingArt::Element(GameObject& parent, const std::string& name, glm::vec2 size, glm::vec2 position) {
    GameObject& object = GameObject::Create(name, &parent);
    RectTransform& rect = RectTransform::Of(object);
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition(position);
    return object;
}

// With the anchors at opposite corners, a zero size delta and offset make the rectangle match its
// parent and follow it when it resizes.
void LandingArt::Stretch(GameObject& object) {
    RectTransform& rect = RectTransform::Of(object);
    rect.SetAnchorMin({0.0f, 0.0f});
    rect.SetAnchorMax({1.0f, 1.0f});
    rect.SetSizeDelta({0.0f, 0.0f});
    rect.SetAnchoredPosition({0.0f, 0.0f});
}

engine::ui::ProceduralImage& LandingArt::Panel(GameObject& parent, const std::string& name, glm::vec2 size, glm::vec2 position,
                                               glm::vec4 colour, float radius) {
    auto& image = Element(parent, name, size, position).AddComponent<engine::ui::ProceduralImage>();
    image.SetColor(colour);
    image.SetRadius(radius);
    // Panels are decoration, so taps pass through them to whatever lies beneath.
    image.SetRaycastTarget(false);
    return image;
}

engine::ui::Text& LandingArt::Label(GameObject& parent, const std::string& name, glm::vec2 size, glm::vec2 position,
                                    float fontSize, glm::vec4 colour) {
    auto& text = Element(parent, name, size, position).AddComponent<engine::ui::Text>();
    text.SetFontSize(fontSize);
    text.SetAlignment(engine::ui::UiTextAlignment::Center);
    text.SetColor(colour);
    text.SetRaycastTarget(false);
    return text;
}

engine::ui::Text& LandingArt::KeyLabel(GameObject& parent, const std::string& key, glm::vec2 size, glm::vec2 position,
                                       float fontSize, glm::vec4 colour) {
    engine::ui::Text& text = Label(parent, key, size, position, fontSize, colour);
    auto& localized = text.gameObject().AddComponent<LocalizedStringComponent>();
    // The handler holds a weak reference, so an update that arrives after the text is destroyed
    // does nothing.
    engine::Ref<engine::ui::Text> weak(&text);
    localized.updateString.Add([weak](const std::string& value) {
        if (weak) weak->SetText(value);
    });
    // The handler is attached before the key is set, so a string delivered during this call still
    // reaches the text.
    localized.SetStringReference(LocalizedStringKey::LocalizationStringEntry{LocalizationTableName::Main, key});
    return text;
}

engine::ui::Button& LandingArt::Button(GameObject& parent, const std::string& name, const std::string& key, glm::vec2 size,
                                       glm::vec2 position, glm::vec4 colour, glm::vec4 textColour, std::function<void()> onClick) {
    GameObject& object = Element(parent, name, size, position);
    auto& image = object.AddComponent<engine::ui::ProceduralImage>();
    image.SetColor(colour);
    // Half the height as radius gives fully rounded ends: a button 100 high gets a radius of 50.
    image.SetRadius(size.y * 0.5f);
    auto& button = object.AddComponent<engine::ui::Button>();
    // The font follows the height up to a cap of 40: a height of 80 gives 33.6, while 120 would
    // give 50.4 and is held at 40. An empty key leaves the button without a label.
    if (!key.empty()) KeyLabel(object, key, size, {0.0f, 0.0f}, std::min(40.0f, size.y * 0.42f), textColour);
    // An empty std::function is not added, because calling one throws.
    if (onClick) button.onClick.Add(std::move(onClick));
    return button;
}

// All proportions derive from the diameter. At 200 the picture is 124, the ring 156 with a border
// of 8, the glyph font 76, and the caption is 440 wide and centred 130 below the middle.
GameEmblem& LandingArt::Emblem(GameObject& parent, glm::vec2 position, float diameter, bool withCaption) {
    GameObject& object = Element(parent, "Emblem", {diameter, diameter}, position);
    auto& emblem = object.AddComponent<GameEmblem>();
    emblem.pictureSize = diameter * 0.62f;
    auto& disc = object.AddComponent<engine::ui::ProceduralImage>();
    disc.SetRadius(diameter * 0.5f);
    disc.SetRaycastTarget(false);
    emblem.badge = &disc;
    // A lighter ring inside the disc.
    auto& ring = Panel(object, "Ring", {diameter * 0.78f, diameter * 0.78f}, {0.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 0.35f}, diameter * 0.39f);
    ring.SetBorderWidth(diameter * 0.04f);
    emblem.glyph = &Label(object, "Glyph", {diameter, diameter * 0.6f}, {0.0f, 0.0f}, diameter * 0.38f, kWhite);
    if (withCaption) emblem.caption = &Label(object, "Caption", {diameter * 2.2f, 44.0f}, {0.0f, -diameter * 0.5f - 30.0f}, 30.0f, kInk);
    return emblem;
}

GameObject& LandingArt::ScreenRoot(GameObject& root, bool dim) {
    Stretch(root);
    root.AddComponent<engine::ui::Canvas>();
    root.AddComponent<engine::ui::CanvasGroup>();
    if (dim) {
        GameObject& backdrop = Element(root, "Backdrop", {0.0f, 0.0f}, {0.0f, 0.0f});
        Stretch(backdrop);
        auto& image = backdrop.AddComponent<engine::ui::ProceduralImage>();
        image.SetColor(kDim);
        image.SetRaycastTarget(true);  // taps beside the popup go nowhere
    }
    return root;
}

GameObject& LandingArt::BackdropRoot(GameObject& root) {
    // The dimmed backdrop is declined because an opaque one is added here instead.
    ScreenRoot(root, false);
    GameObject& backdrop = Element(root, "Backdrop", {0.0f, 0.0f}, {0.0f, 0.0f});
    Stretch(backdrop);
    auto& sky = backdrop.AddComponent<engine::ui::ProceduralImage>();
    sky.SetColor(kNight);
    sky.SetRaycastTarget(true);
    // The zero width becomes the full parent width once the anchors below span from left to right;
    // the height stays 560, centred 20 below the middle.
    GameObject& band = Element(backdrop, "Band", {0.0f, 560.0f}, {0.0f, -20.0f});
    RectTransform& rect = RectTransform::Of(band);
    rect.SetAnchorMin({0.0f, 0.5f});
    rect.SetAnchorMax({1.0f, 0.5f});
    auto& glow = band.AddComponent<engine::ui::ProceduralImage>();
    glow.SetColor(kDusk);
    glow.SetRaycastTarget(false);
    return root;
}

}  // namespace Fizzmoor::Common
