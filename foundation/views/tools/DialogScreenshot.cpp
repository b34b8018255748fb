// Renders the camera-permission alert over a landing-like screen, headless, in one language, with
// the app's string tables and that language's font bundle, and writes the frame as a PNG:
//   jh_dialog_screenshot --locale ja --out /tmp/jollyhop-dialog-ja.png
#include "engine/base/Log.h"
#include "engine/content/ContentCatalog.h"
#include "engine/content/ContentSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/localization/LocalizationSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/storage/AppPaths.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "foundation/localisation/ContentFontBundleLoader.h"
#include "foundation/localisation/DateTimeFormatterUtils.h"
#include "foundation/localisation/LocalizationExtensions.h"
#include "foundation/localisation/LocalizedStringKey.h"
#include "foundation/views/AlertDialogTemplate.h"
#include "foundation/views/AlertDialogView.h"
#include "foundation/views/View.h"
#include "foundation/views/ViewManager.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using engine::GameObject;
using engine::ui::RectTransform;
using FontType = LocalizationFontBundle::LocalizationFontType;

// The lobby's positions are laid out for this size: the date's box reaches down to -318 - 22 =
// -340, inside the half height of 360.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr const char* kSceneName = "DialogScreenshot";

// Font files as path strings, in the form the text components take them.
struct Fonts {
    std::string title;
    std::string content;
};

// An empty output path means that none was given, which ParseOptions rejects; the language has a
// default.
struct Options {
    std::string locale = "en";
    std::string out;
};

Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // A flag needs a value after it, so a trailing "--out" ends in the usage error, as does an
        // unknown argument. The value is taken as it stands and the index moves past it; when a
        // flag is repeated, the last value wins.
        if ((arg == "--locale" || arg == "--out") && i + 1 < argc) {
            (arg == "--locale" ? options.locale : options.out) = argv[++i];
        } else {
            throw std::invalid_argument("usage: jh_dialog_screenshot --locale <code> --out <file.png>");
        }
    }
    if (options.out.empty()) throw std::invalid_argument("usage: jh_dialog_screenshot --locale <code> --out <file.png>");
    return options;
}

// The language's font bundle from the content catalogue, as the localisation manager loads it.
std::shared_ptr<const LocalizationFontBundle> LoadBundle(const std::filesystem::path& assets, const std::string& code) {
    // The directory name is fixed, so every run uses the same cache.
    std::filesystem::path cache = std::filesystem::temp_directory_path() / "jh-dialog-screenshot-content";
    engine::ContentSystem content(engine::ContentCatalog::LoadFromFile(assets / "content" / "catalog.json"), cache);
    ContentFontBundleLoader loader(content);
    const std::string key = "LocalizationFontBundle-" + code;
    // The files the bundle depends on are fetched and waited for before the load is requested.
    content.DownloadDependencies(key).WaitForCompletion();
    engine::Task<std::shared_ptr<const LocalizationFontBundle>> load = loader.LoadFontBundle(key);
    // No engine loop runs yet, so the content system is updated by hand to move the load along.
    // The limit of 100 updates turns a load that never finishes into an error instead of a hang.
    for (int i = 0; i < 100 && !load.IsCompleted(); ++i) content.Update();
    if (!load.IsCompleted()) throw std::runtime_error("the font bundle " + key + " did not load");
    // The shared pointer lets the bundle outlive the content system and loader, which are local to
    // this function.
    return load.Result();
}

GameObject& Element(GameObject& parent, const std::string& name, glm::vec2 size, glm::vec2 position) {
    GameObject& object = GameObject::Create(name, &parent);
    RectTransform& rect = RectTransform::Of(object);
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition(position);
    return object;
}

// Adds white text centred in a box of the given size. The position places the box relative to the
// parent, not the text's edge, so longer translations grow evenly to both sides.
engine::ui::Text& Label(GameObject& parent, const std::string& text, const std::string& font, float size,
                        glm::vec2 box, glm::vec2 position) {
    auto& label = Element(parent, "Label", box, position).AddComponent<engine::ui::Text>();
    label.SetText(text);
    label.SetFont(font);
    label.SetFontSize(size);
    label.SetAlignment(engine::ui::UiTextAlignment::Center);
    label.SetColor({1.0f, 1.0f, 1.0f, 1.0f});
    return label;
}

// A landing-like screen: a title, four game tiles and, below them, the date in the language's format.
engine::Prefab LobbyTemplate(const Fonts& fonts) {
    // The fonts are captured by copy, as the builder runs only at instantiation. The strings are
    // looked up then too, so the language must be selected before the prefab is instantiated.
    return {"Lobby", [fonts](GameObject& root) {
                RectTransform::Of(root);
                root.AddComponent<engine::ui::Canvas>();
                root.AddComponent<engine::ui::CanvasGroup>();
                // The plain View is what lets the manager open this screen and stack the alert on
                // top of it.
                root.AddComponent<View>();
                GameObject& background = Element(root, "Background", {0.0f, 0.0f}, {0.0f, 0.0f});
                // With the anchors on opposite corners of the parent, the size of zero means no
                // difference from the parent's size, so the background fills the screen.
                RectTransform::Of(background).SetAnchorMin({0.0f, 0.0f});
                RectTransform::Of(background).SetAnchorMax({1.0f, 1.0f});
                background.AddComponent<engine::ui::Image>().SetColor({0.10f, 0.55f, 0.62f, 1.0f});

                Label(root, LocalizedStringKey::METAGAME_LIST_VIEW_TITLE.GetLocalizedString(), fonts.title, 56.0f,
                      {1100.0f, 80.0f}, {0.0f, 270.0f});
                // A fixed moment, so the picture is the same on every run.
                const auto moment = std::chrono::sys_days{std::chrono::year{2026} / 12 / 26} + std::chrono::hours{15} +
                                    std::chrono::minutes{30};
                // The offset of zero minutes keeps the machine's time zone out of the picture.
                Label(root, DateTimeFormatterUtils::ToLocaleFormat(moment, std::chrono::minutes{0}), fonts.content, 30.0f,
                      {1100.0f, 44.0f}, {0.0f, -318.0f});

                // Titles and colours are paired by index, so both arrays need an entry for each of
                // the loop's four steps.
                const LocalizedStringKey::LocalizationStringEntry* tiles[] = {
                    &LocalizedStringKey::TILE_TITLE_DEMO, &LocalizedStringKey::TILE_TITLE_GAME_OF_THE_DAY,
                    &LocalizedStringKey::TILE_TITLE_QUICKMATCH, &LocalizedStringKey::TILE_TITLE_MINIGAME_SELECTION};
                const glm::vec4 colors[] = {{0.98f, 0.42f, 0.25f, 1.0f}, {0.99f, 0.75f, 0.18f, 1.0f},
                                            {0.45f, 0.80f, 0.35f, 1.0f}, {0.55f, 0.40f, 0.85f, 1.0f}};
                for (int i = 0; i < 4; ++i) {
                    // The centres come out at -435, -145, 145 and 435. A step of 290 with a width
                    // of 270 leaves gaps of 20, and the outer edges lie at 435 + 135 = 570, within
                    // the half width of 640.
                    GameObject& tile = Element(root, "Tile", {270.0f, 340.0f}, {-435.0f + 290.0f * i, -90.0f});
                    tile.AddComponent<engine::ui::Image>().SetColor(colors[i]);
                    // The label is a child of the tile, so -120 counts from the tile's centre: its
                    // box ends at -150, 20 above the tile's lower edge at -170.
                    Label(tile, tiles[i]->GetLocalizedString(), fonts.title, 30.0f, {250.0f, 60.0f}, {0.0f, -120.0f});
                }
            }};
}

// Puts the language's fonts on an alert that is already open, the title font on the title and the
// content font on the body and buttons. Parts the dialog doesn't have are passed over.
void ApplyFonts(AlertDialogView& dialog, const Fonts& fonts) {
    if (dialog.titleText) dialog.titleText->SetFont(fonts.title);
    for (engine::ui::Text* text : {dialog.contentText.get(), dialog.leftButtonText.get(), dialog.rightButtonText.get()}) {
        if (text) text->SetFont(fonts.content);
    }
}

// The order matters: the string tables and language come first because building the lobby reads
// them, then the fonts, then the engine and its scene, and last the views. Any step that fails
// throws, and main turns that into an error message and exit code.
int Run(const Options& options) {
    const std::filesystem::path assets = engine::AppPaths::StreamingAssetsPath();
    engine::LocalizationSystem tables(assets / "localization");
    tables.Initialize();
    // The localisation helpers keep a pointer to this local object, so it has to stay alive for as
    // long as strings are looked up.
    LocalizationExtensions::UseSystem(&tables);
    std::optional<engine::Locale> locale = tables.GetLocale(options.locale);
    // An unknown language stops here, before any font content is fetched.
    if (!locale) throw std::invalid_argument("no string tables for the language '" + options.locale + "'");
    tables.SetSelectedLocale(*locale);

    // The bundle key is built from the code as typed, for example "LocalizationFontBundle-ja", so
    // its spelling has to match the catalogue too.
    std::shared_ptr<const LocalizationFontBundle> bundle = LoadBundle(assets, options.locale);
    const Fonts fonts{bundle->GetFontAsset(FontType::Title, false)->file().string(),
                      bundle->GetFontAsset(FontType::Content, false)->file().string()};

    engine::EngineSettings settings;
    // Time moves only by the steps given to RunFrames, so how far the fade has got doesn't depend
    // on the speed of the machine.
    settings.manualClock = true;
    engine::Engine engine(settings);
    engine::WindowSettings window;
    window.width = kWidth;
    window.height = kHeight;
    window.headless = true;
    window.vsync = false;
    // Declared after the engine it refers to, so it is destroyed before it.
    engine::RenderSystem render(engine, window);

    // Set by the scene builder below; if it is still null after loading, the builder never ran.
    ViewManager* manager = nullptr;
    engine::SceneManager::RegisterScene(kSceneName, [&](engine::Scene& scene) {
        scene.CreateGameObject("EventSystem").AddComponent<engine::ui::EventSystem>();
        manager = &scene.CreateGameObject("Screens").AddComponent<ViewManager>();
        // Both alert templates have to be in place before the manager is asked to open an alert.
        manager->alertDialogTemplate = AlertDialogTemplate::Make(false);
        manager->alertDialogTemplateWide = AlertDialogTemplate::Make(true);
    });
    engine::SceneLoadOperation load = engine.scenes().LoadScene(kSceneName);
    load.WaitForCompletion();
    if (!load.scene() || !manager) throw std::runtime_error("the screenshot scene did not load: " + load.error());

    GameObject& lobby = engine::Instantiate(LobbyTemplate(fonts), &manager->gameObject());
    // Neither open is waited for: the frames that complete them don't run until further down.
    manager->OpenView(lobby.GetComponent<View>(), false).Forget("OpenView");
    manager->OpenCameraPermissionsAlert().Forget("OpenCameraPermissionsAlert");
    // The alert has to be on top of the stack as soon as the call returns. The cast also catches
    // the case where the lobby is still the top view.
    auto* dialog = dynamic_cast<AlertDialogView*>(manager->TopView());
    if (!dialog) throw std::runtime_error("the alert dialog did not open");
    // Done before the first frame, so no frame is drawn with the template's own fonts.
    ApplyFonts(*dialog, fonts);

    engine.RunFrames(30, 1.0 / 60.0);  // past the 0.2 s fade
    // The picture is the state after the last of the 30 frames, 0.5 s in.
    if (!render.SaveScreenshot(options.out)) throw std::runtime_error("could not write " + options.out);
    std::cout << options.out << ": " << locale->ToString() << ", fonts " << fonts.title << " / " << fonts.content
              << "\n  title:   " << dialog->titleText->text() << "\n  content: " << dialog->contentText->text()
              << "\n  buttons: " << dialog->leftButtonText->text() << " | " << dialog->rightButtonText->text() << "\n";
    // Clears the shared pointer before the tables go out of scope.
    LocalizationExtensions::UseSystem(nullptr);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        // Options are parsed inside the try block, so a usage error is printed and returns 1 like
        // any other failure.
        return Run(ParseOptions(argc, argv));
    } catch (const std::exception& error) {
        std::cerr << "jh_dialog_screenshot: " << error.what() << "\n";
        return 1;
    }
}
