// Renders the landing headless in one language, with the app's string tables and that language's
// font bundle, in one of its states, and writes the frame as a PNG:
//   jh_landing_screenshot --state carousel|rounds|rating|language|collection|collection-end|task-intro|task --locale zh-Hans --out /tmp/landing.png
// carousel: a finger held mid-swipe between two tiles; rounds: the quick-match rounds popup;
// rating: the rating prompt after the tenth match; language: the language screen; collection: the
// mini-game collection opened from its tile, listing the game scenes of the content catalogue;
// collection-end: the same with the focus moved to its last entry;
// task-intro / task: the task button's introduction and the button (task system on, six matches).
#include "engine/content/ContentCatalog.h"
#include "engine/content/ContentSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/input/KeyCode.h"
#include "engine/localization/LocalizationSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/storage/AppPaths.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/storage/SaveFileStore.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "foundation/devtools/DebugOptions.h"
#include "foundation/localisation/ContentFontBundleLoader.h"
#include "foundation/localisation/LocalizationExtensions.h"
#include "foundation/storage/PlayerPrefsStore.h"
#include "foundation/storage/SaveFileUtils.h"
#include "foundation/storage/SaveFileWrapper.h"
#include "landing/analytics/PartyMetagameAnalyticsTracker.h"
#include "landing/collection/MiniGameCollectionArt.h"
#include "landing/collection/MiniGameCollectionViewManager.h"
#include "landing/gallery/BaseMetaGameDetailsView.h"
#include "landing/landingview/PartyGameViewManager.h"
#include "landing/landingview/PartyLandingScene.h"
#include "landing/landingview/TaskIntroAnimation.h"

#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using FontType = LocalizationFontBundle::LocalizationFontType;
using namespace Fizzmoor::Common;

// ParseOptions throws this text for bad arguments and main prints it. A new state has to be added
// here and to the list of known states in ParseOptions, and it needs a branch in Run if the plain
// landing is not the picture wanted.
constexpr const char* kUsage =
    "usage: jh_landing_screenshot --state carousel|rounds|rating|language|collection|collection-end|task-intro|task "
    "--locale <code> "
    "--out <file.png>";

// An empty state or out means the option was not given, and ParseOptions refuses both. Only the
// language has a default, so a command line without --locale renders English.
struct Options {
    std::string state;
    std::string locale = "en";
    std::string out;
};

// Reads the arguments as pairs of option and value. A repeated option overwrites the earlier
// value, and a value is taken as it stands: in "--state --out x.png" the state becomes "--out",
// x.png is then an unknown argument, and the usage text is thrown.
Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // The test on i + 1 sends an option that ends the command line, such as a last "--out", to
        // the usage error instead of reading past the arguments.
        if ((arg == "--state" || arg == "--locale" || arg == "--out") && i + 1 < argc) {
            (arg == "--state" ? options.state : arg == "--locale" ? options.locale : options.out) = argv[++i];
        } else {
            throw std::invalid_argument(kUsage);
        }
    }
    const bool known = options.state == "carousel" || options.state == "rounds" || options.state == "rating" ||
                       options.state == "language" || options.state == "collection" || options.state == "collection-end" ||
                       options.state == "task-intro" ||
                       options.state == "task";
    if (options.out.empty() || !known) throw std::invalid_argument(kUsage);
    return options;
}

// Fetches the font bundle of one language through a content system of its own, which lives only
// for this call. Its cache folder carries the process id, so two runs at the same time do not
// share it.
std::shared_ptr<const LocalizationFontBundle> LoadBundle(const std::filesystem::path& assets, const std::string& code) {
    std::filesystem::path cache = std::filesystem::temp_directory_path() / ("jh-landing-screenshot-content-" + std::to_string(getpid()));
    engine::ContentSystem content(engine::ContentCatalog::LoadFromFile(assets / "content" / "catalog.json"), cache);
    ContentFontBundleLoader loader(content);
    const std::string key = "LocalizationFontBundle-" + code;
    content.DownloadDependencies(key).WaitForCompletion();
    engine::Task<std::shared_ptr<const LocalizationFontBundle>> load = loader.LoadFontBundle(key);
    // Run calls this before it creates its Engine, so the loop itself drives the content system
    // with Update until the load completes. The limit of 100 rounds turns a load that makes no
    // progress into an exception instead of a hang.
    for (int i = 0; i < 100 && !load.IsCompleted(); ++i) content.Update();
    if (!load.IsCompleted()) throw std::runtime_error("the font bundle " + key + " did not load");
    std::shared_ptr<const LocalizationFontBundle> bundle = load.Result();
    std::filesystem::remove_all(cache);
    return bundle;
}

// Large texts take the title font, the others the content font.
void ApplyFonts(const std::string& title, const std::string& content) {
    // The limit belongs to the title side: a text of size 36 takes the title font, one of 35.5 the
    // content font. Only texts that exist at the time of the call are changed, which is why Run
    // calls this more than once.
    for (engine::ui::Text* text : engine::FindObjectsOfType<engine::ui::Text>(true)) {
        text->SetFont(text->fontSize() >= 36.0f ? title : content);
    }
}

// Puts the stores, debug options, string tables and fonts in place first, then starts the engine,
// loads the landing, steers it into the chosen state and saves the frame. The order matters
// because the landing is built on top of those shared settings. Failures are thrown and end up in
// main.
int Run(const Options& options) {
    const std::filesystem::path assets = engine::AppPaths::StreamingAssetsPath();
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("jh-landing-screenshot-" + std::to_string(getpid()));
    std::filesystem::create_directories(scratch);
    engine::PreferenceStore prefs(scratch / "prefs.sqlite");
    engine::SaveFileStore saveFile(scratch / "SaveFile.json");
    // Both stores are locals of Run handed over by address, so the pointers are set back to null
    // at the end, before the stores are destroyed.
    PlayerPrefsStore::UseStore(&prefs);
    SaveFileUtils::UseStore(&saveFile);
    // The TV onboarding is done and, for the rating, ten matches are behind the players.
    saveFile.Save(PartyGameViewManager::kHasShownTVOnboarding, true);
    // True for both task states. It selects the saved match count of 6, switches the task system
    // on, and shortens the wait before the picture at the end.
    const bool task = options.state == "task" || options.state == "task-intro";
    saveFile.Save(LocalPersistence::SaveFileWrapper::kTimesCompletedMetagame, options.state == "rating" ? 10 : task ? 6 : 0);
    DebugOptions::CreateCurrent();
    DebugOptions::Current()->SetEnableTaskSystem(task);

    engine::LocalizationSystem tables(assets / "localization");
    tables.Initialize();
    LocalizationExtensions::UseSystem(&tables);
    // A language without string tables stops the run here, before fonts are fetched or a renderer
    // is created.
    std::optional<engine::Locale> locale = tables.GetLocale(options.locale);
    if (!locale) throw std::invalid_argument("no string tables for the language '" + options.locale + "'");
    tables.SetSelectedLocale(*locale);
    std::shared_ptr<const LocalizationFontBundle> bundle = LoadBundle(assets, options.locale);
    const std::string titleFont = bundle->GetFontAsset(FontType::Title, false)->file().string();
    const std::string contentFont = bundle->GetFontAsset(FontType::Content, false)->file().string();

    engine::EngineSettings settings;
    // The frames are stepped by RunFrames with a fixed length of 1/60 s, so 60 frames stand for
    // one second of animation however long the machine needs to draw them.
    settings.manualClock = true;
    engine::Engine engine(settings);
    engine::WindowSettings window;
    window.width = 1280;
    window.height = 720;
    window.headless = true;
    window.vsync = false;
    engine::RenderSystem render(engine, window);
    // The mini-games the app ships are the game scenes of the content catalogue; the collection
    // lists those whose scene is registered. Only their names matter for the pictures.
    const engine::ContentCatalog catalog = engine::ContentCatalog::LoadFromFile(assets / "content" / "catalog.json");
    // Gives each scene named in the catalogue an empty builder. The landing is left out because
    // its real builder is registered below, and the IsRegistered test covers catalogue entries
    // that share a scene.
    for (const std::string& key : catalog.Keys()) {
        const engine::ContentEntry* entry = catalog.Find(key);
        if (entry && !entry->scene.empty() && entry->scene != PartyLandingScene::kSceneName &&
            !engine::SceneManager::IsRegistered(entry->scene)) {
            engine::SceneManager::RegisterScene(entry->scene, [](engine::Scene&) {});
        }
    }
    PartyLandingContent content;
    content.viewManagers[GameId::MiniGameCollection] = MiniGameCollectionArt::Manager();
    // The builder captures content by value, so it holds its own copy. The tracker object is
    // created before Build, so it is already in the scene while the landing is put together.
    engine::SceneManager::RegisterScene(PartyLandingScene::kSceneName, [content](engine::Scene& scene) {
        scene.CreateGameObject("Trackers").AddComponent<PartyMetagameAnalyticsTracker>();
        PartyLandingScene::Build(scene, content);
    });
    engine::SceneLoadOperation load = engine.scenes().LoadScene(PartyLandingScene::kSceneName);
    load.WaitForCompletion();
    if (!load.scene()) throw std::runtime_error("the landing did not load: " + load.error());
    const double frame = 1.0 / 60.0;
    // One second of frames lets the landing start up before its view manager and gallery are
    // looked up.
    engine.RunFrames(60, frame);
    auto* landing = engine::FindObjectOfType<PartyGameViewManager>();
    if (!landing || !landing->metaGameListView) throw std::runtime_error("the landing has no gallery");
    MetaGameListView* gallery = landing->metaGameListView.get();
    gallery->UpdateLocalizedStrings(nullptr).Forget("intro label");

    if (options.state == "carousel") {
        // The layout is brought up to date first, because the press is aimed at the gallery's
        // position.
        engine::ui::UiSystem::UpdateLayout();
        const glm::vec3 centre = gallery->galleryManager()->transform().position();
        engine::Pointer& pointer = engine.input().pointer();
        pointer.Feed({engine::PointerEvent::Type::Down, {centre.x, centre.y}});
        engine.RunFrames(1, frame);
        // Half-way to the next tile, finger still down.
        for (int i = 1; i <= 12; ++i) {
            pointer.Feed({engine::PointerEvent::Type::Move, {centre.x - 12.0f * static_cast<float>(i), centre.y}});
            engine.RunFrames(1, frame);
        }
    } else if (options.state == "rounds") {
        engine::GameObject& object = engine::Instantiate(PartyLandingScene::QuickMatchPopupTemplate(), &landing->gameObject());
        auto* popup = object.GetComponent<BaseMetaGameDetailsView>();
        // The gallery stops reacting before the popup opens over it.
        gallery->UpdateGalleryInteractionStatus(false);
        landing->OpenView(popup, true).Forget("rounds popup");
    } else if (options.state == "language") {
        landing->ShowLanguageSelectionView(gallery).Forget("language screen");
    } else if (options.state == "collection" || options.state == "collection-end") {
        // The collection tile is the third; centred, then tapped.
        gallery->galleryManager()->ShowItem(2, false);
        // Half a second for the gallery to settle on the tile. Index 2 is the third tile because
        // counting starts at 0.
        engine.RunFrames(30, frame);
        engine::ui::UiSystem::UpdateLayout();
        const glm::vec3 centre = gallery->galleryManager()->transform().position();
        engine::Pointer& pointer = engine.input().pointer();
        pointer.Feed({engine::PointerEvent::Type::Down, {centre.x, centre.y}});
        // Press and release fall into different frames, so that the tile receives them one after
        // the other as a tap.
        engine.RunFrames(1, frame);
        pointer.Feed({engine::PointerEvent::Type::Up, {centre.x, centre.y}});
        engine.RunFrames(30, frame);
        // A tap that misses ends the run with an error instead of saving a picture of the wrong
        // screen.
        if (!engine::FindObjectOfType<MiniGameCollectionViewManager>()) throw std::runtime_error("the collection did not open");
        // The state is part of the loop condition, so plain "collection" makes no pass at all. For
        // "collection-end" the down arrow is pressed and released ten times, with three frames
        // after each press for the focus to move.
        for (int i = 0; options.state == "collection-end" && i < 10; ++i) {
            engine.input().Feed({engine::KeyCode::DownArrow, true});
            engine.input().Feed({engine::KeyCode::DownArrow, false});
            engine.RunFrames(3, frame);
        }
    } else if (options.state == "task") {
        // Lets the introduction play for its whole length, so that the button is left.
        // "task-intro" has no branch of its own: it goes straight on and is caught while the
        // introduction is still early.
        engine.RunFrames(static_cast<int>(TaskIntroAnimation::kSeconds * 60.0f), frame);
    }
    // Fonts are set twice because the frames in between can create new texts, such as those of a
    // popup, and the last frame then draws them all in the right font. The other states get 40
    // frames, two thirds of a second, to finish opening; the task states get one, so that the
    // animation hardly moves on.
    ApplyFonts(titleFont, contentFont);
    engine.RunFrames(task ? 1 : 40, frame);
    ApplyFonts(titleFont, contentFont);
    engine.RunFrames(1, frame);
    if (!render.SaveScreenshot(options.out)) throw std::runtime_error("could not write " + options.out);
    std::cout << options.out << ": " << options.state << " in " << locale->ToString() << "\n";
    // The scenes go first, while the string tables, stores and debug options they were built with
    // are still in place. Only then are the shared pointers cleared.
    engine.scenes().UnloadAll();
    LocalizationExtensions::UseSystem(nullptr);
    SaveFileUtils::UseStore(nullptr);
    PlayerPrefsStore::UseStore(nullptr);
    DebugOptions::DestroyCurrent();
    std::filesystem::remove_all(scratch);
    return 0;
}

}  // namespace

// Parsing happens inside the try, so wrong arguments and failed runs end the same way: a message
// on the error output and exit code 1.
int main(int argc, char** argv) {
    try {
        return Run(ParseOptions(argc, argv));
    } catch (const std::exception& error) {
        std::cerr << "jh_landing_screenshot: " << error.what() << "\n";
        return 1;
    }
}
