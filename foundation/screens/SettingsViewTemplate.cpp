/*
 * Builds the settings screen as a prefab whose callback creates the whole object tree in code. The
 * root gets its canvas and the SettingsView first, because each later step hands its button,
 * toggle or footer to a field of that view. The close, setup-video and TV help buttons also get
 * their click handlers here; the other buttons are only handed over. Callbacks hold engine
 * references rather than plain pointers, so they can test whether their target still exists.
 */
#include "foundation/screens/SettingsViewTemplate.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"
#include "foundation/config/PlatformUtils.h"
#include "foundation/localisation/LocalizedStringComponent.h"
#include "foundation/screens/ScreenTemplateKit.h"
#include "foundation/screens/SettingsView.h"
#include "foundation/ui/OpenLink.h"
#include "foundation/ui/Switch.h"

namespace {

using engine::GameObject;
using Kit = ScreenTemplateKit;
using engine::ui::UiTextAlignment;

// Shared by the two widget builders: the switch's "on" track, then the resting and checked fills
// of a language toggle.
constexpr glm::vec4 kSwitchOn{0.45f, 0.80f, 0.35f, 1.0f};
constexpr glm::vec4 kToggleOff{1.0f, 1.0f, 1.0f, 0.18f};
constexpr glm::vec4 kToggleOn{1.0f, 1.0f, 1.0f, 1.0f};

// Builds both looks of the switch as children of one tappable track: "On" is a full-size coloured
// track with its knob on the right, "Off" is just a knob on the left over the quiet track. The
// Switch gets both objects as its on and off states, so they must exist before it is filled in.
Switch& MakeSwitch(GameObject& parent, glm::vec2 position) {
    GameObject& object = Kit::Element(parent, "SaveVideoSwitch", {110.0f, 56.0f}, position);
    auto& track = object.AddComponent<engine::ui::ProceduralImage>();
    track.SetColor(Kit::kQuietButton);
    track.SetRadius(28.0f);
    object.AddComponent<engine::ui::Button>();
    GameObject& on = Kit::Element(object, "On", {110.0f, 56.0f}, {0.0f, 0.0f});
    auto& onTrack = on.AddComponent<engine::ui::ProceduralImage>();
    onTrack.SetColor(kSwitchOn);
    onTrack.SetRadius(28.0f);
    // This layer covers the whole button, so it is taken out of hit testing to leave taps to the
    // track beneath.
    onTrack.SetRaycastTarget(false);
    // The knob reaches 27 + 22 = 49 from the middle of a track whose half width is 55, leaving a
    // gap of 6, the same as above and below it (28 - 22). The "Off" knob mirrors this at -27.
    Kit::Element(on, "Knob", {44.0f, 44.0f}, {27.0f, 0.0f}).AddComponent<engine::ui::ProceduralImage>().SetRadius(22.0f);
    GameObject& off = Kit::Element(object, "Off", {44.0f, 44.0f}, {-27.0f, 0.0f});
    auto& knob = off.AddComponent<engine::ui::ProceduralImage>();
    knob.SetRadius(22.0f);
    knob.SetRaycastTarget(false);
    auto& widget = object.AddComponent<Switch>();
    widget.onObject = &on;
    widget.offObject = &off;
    return widget;
}

// The index only makes the object's name unique; the label is created without a text or a language
// code. The checked look is a second, opaque image of the same size, handed to the toggle as its
// graphic over the faint base.
engine::ui::Toggle& MakeLanguageToggle(GameObject& parent, int index, glm::vec2 position) {
    GameObject& object = Kit::Element(parent, "Language" + std::to_string(index), {84.0f, 56.0f}, position);
    auto& image = object.AddComponent<engine::ui::ProceduralImage>();
    image.SetColor(kToggleOff);
    image.SetRadius(16.0f);
    auto& toggle = object.AddComponent<engine::ui::Toggle>();
    GameObject& check = Kit::Element(object, "Checked", {84.0f, 56.0f}, {0.0f, 0.0f});
    auto& checked = check.AddComponent<engine::ui::ProceduralImage>();
    checked.SetColor(kToggleOn);
    checked.SetRadius(16.0f);
    checked.SetRaycastTarget(false);
    toggle.SetGraphic(&checked);
    Kit::Label(object, "Label", {84.0f, 56.0f}, {0.0f, 0.0f}, 28.0f, UiTextAlignment::Center);
    return toggle;
}

void SettingsViewTemplateBuild(GameObject& root, int languageCount) {
    engine::ui::RectTransform::Of(root);
    root.AddComponent<engine::ui::Canvas>();
    root.AddComponent<engine::ui::CanvasGroup>();
    auto& view = root.AddComponent<SettingsView>();
    Kit::Fill(root, "Background", Kit::kBackground);
    Kit::KeyLabel(root, "settings_title", {900.0f, 70.0f}, {0.0f, 300.0f}, 52.0f);
    engine::Ref<SettingsView> weak(&view);
    // Turns a SettingsView method into a click callback. The view is looked up again at each
    // click, so a click that arrives after the view is gone does nothing.
    auto on = [weak](void (SettingsView::*handler)()) {
        return [weak, handler] {
            if (SettingsView* v = weak.get()) (v->*handler)();
        };
    };
    engine::ui::Button& close = Kit::KeyButton(root, "Close", "", {64.0f, 64.0f}, {575.0f, 300.0f}, Kit::kQuietButton, "×");
    close.onClick.Add(on(&SettingsView::OnTapCloseButton));

    // Left panel: the save-video switch and the languages.
    GameObject& left = Kit::Element(root, "Preferences", {560.0f, 440.0f}, {-310.0f, 10.0f});
    left.AddComponent<engine::ui::ProceduralImage>().SetColor(Kit::kPanel);
    left.GetComponent<engine::ui::ProceduralImage>()->SetRadius(24.0f);
    Kit::KeyLabel(left, "settings_save_highlight_videos", {380.0f, 50.0f}, {-70.0f, 160.0f}, 28.0f, UiTextAlignment::Left);
    view.toggleSwtich = &MakeSwitch(left, {200.0f, 160.0f});
    Kit::KeyLabel(left, "settings_save_highlight_videos_info", {500.0f, 70.0f}, {0.0f, 100.0f}, 22.0f, UiTextAlignment::TopLeft);
    Kit::KeyLabel(left, "settings_button_language", {500.0f, 50.0f}, {0.0f, 20.0f}, 28.0f, UiTextAlignment::Left);
    const float spacing = 100.0f;
    // Centres the row on the panel: three languages start at -100 and sit at -100, 0 and 100; four
    // start at -150. Each toggle is 84 wide, so neighbours are 16 apart. Five reach 200 + 42 = 242
    // of the panel's half width of 280, while six would reach 292, so a longer list needs a
    // smaller spacing.
    const float first = -spacing * (static_cast<float>(languageCount) - 1.0f) / 2.0f;
    for (int i = 0; i < languageCount; ++i) {
        view.languageToggles.emplace_back(&MakeLanguageToggle(left, i, {first + spacing * static_cast<float>(i), -45.0f}));
    }
    Kit::KeyLabel(left, "settings_section_follow_us", {500.0f, 50.0f}, {0.0f, -120.0f}, 28.0f, UiTextAlignment::Left);
    view.instagram = &Kit::KeyButton(left, "Instagram", "", {160.0f, 56.0f}, {-170.0f, -180.0f}, Kit::kQuietButton, "Instagram");
    view.facebook = &Kit::KeyButton(left, "Facebook", "", {160.0f, 56.0f}, {0.0f, -180.0f}, Kit::kQuietButton, "Facebook");
    view.twitter = &Kit::KeyButton(left, "Twitter", "", {160.0f, 56.0f}, {170.0f, -180.0f}, Kit::kQuietButton, "X");

    // Right column: the help and support buttons.
    GameObject& right = Kit::Element(root, "Help", {560.0f, 440.0f}, {310.0f, 10.0f});
    const glm::vec2 size{480.0f, 64.0f};
    view.watchVideo = &Kit::KeyButton(right, "WatchVideo", "settings_button_watch_setup_video", size, {0.0f, 170.0f}, Kit::kButton);
    view.watchVideo->onClick.Add(on(&SettingsView::OnWatchVideo));
    view.tvHelp = &Kit::KeyButton(right, "TvHelp", "settings_button_tv_setup", size, {0.0f, 90.0f}, Kit::kButton);
    view.tvHelp->onClick.Add(on(&SettingsView::OnTVHelp));
    view.faqs = &Kit::KeyButton(right, "Faqs", "settings_button_help_center", size, {0.0f, 10.0f}, Kit::kButton);
    view.contactSupport = &Kit::KeyButton(right, "ContactSupport", "settings_button_contact_us", size, {0.0f, -70.0f}, Kit::kButton);
    view.email = &Kit::KeyButton(right, "Email", "settings_button_email", size, {0.0f, -150.0f}, Kit::kQuietButton);
    view.appInChinaPrivacyPolicy =
        &Kit::KeyButton(right, "ChinaPrivacy", "settings_button_privacy_policy", {230.0f, 56.0f}, {-125.0f, -220.0f}, Kit::kQuietButton);
    view.appInChinaTermsOfUse =
        &Kit::KeyButton(right, "ChinaTerms", "settings_button_terms_of_use", {230.0f, 56.0f}, {125.0f, -220.0f}, Kit::kQuietButton);
    // The pair is both listed for the view and switched at once, so its visibility is already
    // right when the build ends.
    for (engine::ui::Button* button : {view.appInChinaPrivacyPolicy.get(), view.appInChinaTermsOfUse.get()}) {
        view.enableOnChinaAppStoreBuild.emplace_back(&button->gameObject());
        button->gameObject().SetActive(PlatformUtils::isChinaAppleStoreBuild);
    }

    engine::ui::Text& footer = Kit::Label(root, "Footer", {1100.0f, 40.0f}, {0.0f, -310.0f}, 22.0f, UiTextAlignment::Center);
    // The footer text carries links, so it has to parse markup and take taps.
    footer.SetRichText(true);
    footer.SetRaycastTarget(true);
    auto& footerString = footer.gameObject().AddComponent<LocalizedStringComponent>();
    engine::Ref<engine::ui::Text> footerText(&footer);
    // Each new localised value replaces the label's text; the check covers a label destroyed
    // before the string component's callback runs.
    footerString.updateString.Add([footerText](const std::string& value) {
        if (footerText) footerText->SetText(value);
    });
    footer.gameObject().AddComponent<OpenLink>();
    view.footerStringEvent = &footerString;
}

}  // namespace

// Nothing is built here: the count is copied into the callback, which creates the tree when the
// prefab is used.
engine::Prefab SettingsViewTemplate::Make(int languageCount) {
    return {"SettingsView", [languageCount](GameObject& root) { SettingsViewTemplateBuild(root, languageCount); }};
}
