/*
 * Builds the export screen's object tree in code and wires it to its view component. Build adds
 * the view early, then fills the view's public references as each widget or panel is made, so the
 * view finds its parts without searching for them by name. Button handlers hold a reference that
 * they look up again at each tap, so a tap after the view is gone does nothing. Plain handlers and
 * task routines go through two small adapters, and the alert panels share one helper that leaves
 * them inactive until they are shown.
 */
#include "media/export/VideoExportViewTemplate.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/video/VideoPlayer.h"
#include "foundation/screens/ScreenTemplateKit.h"
#include "foundation/ui/ScaleToFitParent.h"
#include "media/export/MetaGameVideoLoader.h"
#include "media/export/VideoExportView.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Fizzmoor::Common {

namespace {

using engine::GameObject;
using Kit = ScreenTemplateKit;
using engine::ui::UiTextAlignment;

using Handler = std::function<void()>;

// The key serves twice: as the text key of the label and, after "Button_", as the name of the
// button's object, so two buttons of one panel need different keys.
struct PanelButton {
    const char* key;
    Handler onClick;
    // Picks the quiet colour. Initialisers that leave it out get the normal button colour.
    bool quiet = false;
};

// A hidden panel over a dimmed screen: a title, a description (a key, or a label the screen
// fills when `key` is empty), and its buttons in a row.
GameObject& Panel(GameObject& root, const std::string& name, const char* titleKey, const char* descriptionKey,
                  engine::ui::Text** descriptionLabel, const std::vector<PanelButton>& buttons) {
    // The size equals kLayout, so the panel covers the content element it is placed in, not just
    // the box in its middle.
    GameObject& panel = Kit::Element(root, name, {1280.0f, 720.0f}, {0.0f, 0.0f});
    Kit::Fill(panel, "Dim", {0.0f, 0.0f, 0.0f, 0.6f}).SetRaycastTarget(true);  // the screen under it takes no taps
    GameObject& box = Kit::Element(panel, "Box", {760.0f, 380.0f}, {0.0f, 0.0f});
    auto& frame = box.AddComponent<engine::ui::ProceduralImage>();
    frame.SetColor(Kit::kPanel);
    frame.SetRadius(28.0f);
    Kit::KeyLabel(box, titleKey, {680.0f, 64.0f}, {0.0f, 120.0f}, 40.0f);
    // Exactly one of the two ways applies. Without a key, descriptionLabel must point to a
    // pointer, because the new label is written through it; with a key it is left untouched.
    if (descriptionKey) {
        Kit::KeyLabel(box, descriptionKey, {680.0f, 150.0f}, {0.0f, 10.0f}, Kit::kBodySize);
    } else {
        *descriptionLabel = &Kit::Label(box, "Description", {680.0f, 150.0f}, {0.0f, 10.0f}, Kit::kBodySize,
                                        UiTextAlignment::Center);
    }
    const float width = 260.0f;
    const float gap = 40.0f;
    // Centres the row on the box: x starts at the middle of the first button. Two buttons take 2 x
    // 260 + 40 = 560, so they sit at -280 + 130 = -150 and at +150; a single one sits at 0. Three
    // would take 860, more than the 760 of the box.
    float x = -(static_cast<float>(buttons.size()) * width + static_cast<float>(buttons.size() - 1) * gap) / 2.0f + width / 2.0f;
    for (const PanelButton& button : buttons) {
        Kit::KeyButton(box, std::string("Button_") + button.key, button.key, {width, 68.0f}, {x, -125.0f},
                       button.quiet ? Kit::kQuietButton : Kit::kButton)
            .onClick.Add(button.onClick);
        x += width + gap;
    }
    // Hidden only after its children exist. Showing it later needs just this one flag, since the
    // children keep their own active state.
    panel.SetActive(false);
    return panel;
}

// Makes the rounded card behind a picture. Both callers put a 512 x 288 picture into a 536 x 310
// frame, which leaves a rim of 12 at the sides and 11 above and below.
GameObject& Frame(GameObject& parent, const std::string& name, glm::vec2 size, glm::vec2 position) {
    GameObject& frame = Kit::Element(parent, name, size, position);
    auto& image = frame.AddComponent<engine::ui::ProceduralImage>();
    image.SetColor(Kit::kPanel);
    image.SetRadius(20.0f);
    return frame;
}

// The screen's layout size; its content is scaled to the canvas it is opened on.
constexpr glm::vec2 kLayout{1280.0f, 720.0f};

// Runs on the bare root object of the screen. The view must be added before the handlers are made,
// because they capture a reference to it.
void Build(GameObject& screen) {
    Kit::ScreenRoot(screen);
    // The backdrop covers the whole screen (the match's summary is under it) and takes its taps.
    Kit::Fill(screen, "Backdrop", Kit::kBackground).SetRaycastTarget(true);
    GameObject& root = Kit::Element(screen, "Content", kLayout, {0.0f, 0.0f});
    // Only the content is scaled. The backdrop is a sibling outside it, so it can still cover the
    // areas beside the 1280 x 720 layout.
    root.AddComponent<ScaleToFitParent>();
    auto& view = screen.AddComponent<VideoExportView>();
    engine::Ref<VideoExportView> weak(&view);
    // Turns a view method into a click handler. The view is looked up at the tap, not when the
    // handler is made.
    auto on = [weak](void (VideoExportView::*handler)()) -> Handler {
        return [weak, handler] {
            if (VideoExportView* v = weak.get()) (v->*handler)();
        };
    };
    // The same for routines that return a task. Nobody awaits the task of a tap, so it is released
    // with Forget and a label. The label is captured as a bare pointer and must therefore outlive
    // the button, as a string literal does.
    auto start = [weak](engine::Task<void> (VideoExportView::*routine)(), const char* where) -> Handler {
        return [weak, routine, where] {
            if (VideoExportView* v = weak.get()) (v->*routine)().Forget(where);
        };
    };

    Kit::KeyLabel(root, "video_export_screen_title", {800.0f, 70.0f}, {0.0f, 300.0f}, Kit::kTitleSize);
    Kit::KeyButton(root, "Back", "video_export_back", {180.0f, 64.0f}, {-520.0f, 300.0f}, Kit::kQuietButton)
        .onClick.Add(on(&VideoExportView::TapBackButton));

    // The match highlight, playing while the screen is active.
    Kit::KeyLabel(root, "video_export_title_highlight", {520.0f, 50.0f}, {-300.0f, 210.0f}, 34.0f);
    GameObject& highlightFrame = Frame(root, "HighlightFrame", {536.0f, 310.0f}, {-300.0f, 30.0f});
    GameObject& highlight = Kit::Element(highlightFrame, "HighlightVideo", {512.0f, 288.0f}, {0.0f, 0.0f});
    auto& highlightPicture = highlight.AddComponent<engine::ui::RawImage>();
    highlightPicture.SetColor({1.0f, 1.0f, 1.0f, 1.0f});
    auto& player = highlight.AddComponent<engine::VideoPlayer>();
    auto& loader = highlight.AddComponent<MetaGameVideoLoader>();
    // The loader needs both the player and the picture on the same object. The view gets only the
    // loader and has no reference of its own to either.
    loader.player = &player;
    loader.picture = &highlightPicture;
    view.videoLoader = &loader;
    Kit::KeyButton(root, "Share", "video_export_share", {300.0f, 72.0f}, {-300.0f, -175.0f}, Kit::kButton)
        .onClick.Add(start(&VideoExportView::DownloadCollageVideo, "VideoExportView.DownloadCollageVideo"));

    // The mini-game videos, shown by the last one's thumbnail.
    Kit::KeyLabel(root, "video_export_title_full_videos", {520.0f, 50.0f}, {300.0f, 210.0f}, 34.0f);
    GameObject& thumbnailFrame = Frame(root, "ThumbnailFrame", {536.0f, 310.0f}, {300.0f, 30.0f});
    GameObject& thumbnail = Kit::Element(thumbnailFrame, "Thumbnail", {512.0f, 288.0f}, {0.0f, 0.0f});
    auto& thumbnailImage = thumbnail.AddComponent<engine::ui::RawImage>();
    thumbnailImage.SetColor({1.0f, 1.0f, 1.0f, 1.0f});
    view.rawVideoThumbnail = &thumbnailImage;
    Kit::KeyButton(root, "DownloadAll", "video_export_download_all", {300.0f, 72.0f}, {300.0f, -175.0f}, Kit::kButton)
        .onClick.Add(start(&VideoExportView::DownloadAllRawVideos, "VideoExportView.DownloadAllRawVideos"));

    Kit::KeyButton(root, "Privacy", "video_export_privacy_button", {240.0f, 56.0f}, {0.0f, -300.0f}, Kit::kQuietButton)
        .onClick.Add(on(&VideoExportView::TapPrivacyButton));

    // Stands in for the label argument of the panels whose description has a key. Panel does not
    // write to it in that case, so it stays null and can be shared.
    engine::ui::Text* unused = nullptr;
    view.firstTimeLeaveAlert =
        &Panel(root, "FirstTimeLeaveAlert", "video_export_leave_alert_title", "video_export_leave_alert_description", &unused,
               {{"button_stay", on(&VideoExportView::TapStayButton), true},
                {"video_export_leave_alert_leave", on(&VideoExportView::TapLeaveButton)}});
    engine::ui::Text* notEnoughSpaceLabel = nullptr;
    view.notEnoughSpaceAlert = &Panel(root, "NotEnoughSpaceAlert", "not_enough_space_alert_title", nullptr, &notEnoughSpaceLabel,
                                      {{"button_ok", on(&VideoExportView::TapDismissNotEnoughSpaceAlert)}});
    // Has to follow the Panel call, which is what fills the local pointer. The view later writes
    // the needed megabytes into this label.
    view.notEnoughSpaceDescLabel = notEnoughSpaceLabel;
    view.downloadCompleteAlert =
        &Panel(root, "DownloadCompleteAlert", "video_export_download_complete_title",
               "video_export_download_complete_description", &unused,
               {{"button_ok", on(&VideoExportView::TapDismissDownloadCompleteAlert)}});
    engine::ui::Text* failedLabel = nullptr;
    view.failedAlert = &Panel(root, "FailedAlert", "video_export_failed_title", nullptr, &failedLabel,
                              {{"button_ok", on(&VideoExportView::TapDismissFailedAlert)}});
    view.failedAlertDescLabel = failedLabel;
    // The privacy panel closes itself.
    GameObject& privacyPanel = Panel(root, "PrivacyAlert", "video_privacy_alert_title", "video_privacy_alert_description",
                                     &unused, {{"button_ok", [weak] {
                                                    // Reads the panel from the view at the tap instead
                                                    // of capturing it, which is why the handler can be
                                                    // made before the field is assigned below.
                                                    if (VideoExportView* v = weak.get()) {
                                                        if (GameObject* panel = v->privacyAlert.get()) panel->SetActive(false);
                                                    }
                                                }}});
    view.privacyAlert = &privacyPanel;
}

}  // namespace

// Only pairs the name with the builder. Build runs later, on the root object it is handed.
engine::Prefab VideoExportViewTemplate::Make() { return {"VideoExportView", [](GameObject& root) { Build(root); }}; }

}  // namespace Fizzmoor::Common
