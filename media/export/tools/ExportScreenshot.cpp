// Renders the video export screen headless after a match with two mini-game videos and a
// highlight video, in one language, with the app's string tables and that language's font
// bundle, and writes the frame as a PNG:
//   jh_export_screenshot --locale ja --out /tmp/export-ja.png
// The match's files are generated into a scratch session folder.
#include "engine/content/ContentCatalog.h"
#include "engine/content/ContentSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/localization/LocalizationSystem.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/RenderSystem.h"
#include "engine/storage/AppPaths.h"
#include "engine/storage/SaveFileStore.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "engine/video/tests/TestVideo.h"
#include "foundation/localisation/ContentFontBundleLoader.h"
#include "foundation/localisation/LocalizationExtensions.h"
#include "foundation/storage/SaveFileUtils.h"
#include "foundation/views/ViewManager.h"
#include "media/export/VideoExportView.h"
#include "media/export/VideoExportViewTemplate.h"
#include "media/party/MetaGameVideoManager.h"
#include "media/sessionfiles/SessionFileManager.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using engine::GameObject;
using FontType = LocalizationFontBundle::LocalizationFontType;
using Fizzmoor::Common::MetaGameVideoManager;
using Fizzmoor::Common::SceneRecorder;
using Fizzmoor::Common::SessionFileManager;

constexpr const char* kUsage = "usage: jh_export_screenshot --locale <code> --out <file.png> [--panel leave|space|done|failed]";
constexpr const char* kSceneName = "ExportScreenshot";

// Only `out` has no usable default. An empty `panel` leaves every alert alone, so the picture
// shows the plain export screen.
struct Options {
    std::string locale = "en";
    std::string out;
    std::string panel;
};

Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A flag is accepted only with a value after it, and `++i` consumes that value. A trailing
        // `--out` with nothing behind it therefore falls through to the usage error, as an unknown
        // word does. When a flag is repeated, the last value wins.
        if ((arg == "--locale" || arg == "--out" || arg == "--panel") && i + 1 < argc) {
            (arg == "--locale" ? options.locale : arg == "--out" ? options.out : options.panel) = argv[++i];
        } else {
            throw std::invalid_argument(kUsage);
        }
    }
    if (options.out.empty()) throw std::invalid_argument(kUsage);
    return options;
}

// Gets the font bundle of one language: downloads what its key needs, then starts the load and
// drives it by hand. The content system and loader are local, so only the shared bundle outlives
// the call.
std::shared_ptr<const LocalizationFontBundle> LoadBundle(const std::filesystem::path& assets, const std::string& code) {
    std::filesystem::path cache = std::filesystem::temp_directory_path() / "jh-export-screenshot-content";
    engine::ContentSystem content(engine::ContentCatalog::LoadFromFile(assets / "content" / "catalog.json"), cache);
    ContentFontBundleLoader loader(content);
    const std::string key = "LocalizationFontBundle-" + code;
    content.DownloadDependencies(key).WaitForCompletion();
    engine::Task<std::shared_ptr<const LocalizationFontBundle>> load = loader.LoadFontBundle(key);
    // No engine runs yet, so this loop is what calls `Update`. The limit of 100 turns a load that
    // never finishes into the error below instead of a hang.
    for (int i = 0; i < 100 && !load.IsCompleted(); ++i) content.Update();
    if (!load.IsCompleted()) throw std::runtime_error("the font bundle " + key + " did not load");
    return load.Result();
}

// Picks a font by size: a text of 36 or more gets the title font, and one of 35 the content font.
void ApplyFonts(GameObject& root, const std::string& title, const std::string& content) {
    for (engine::ui::Text* text : root.GetComponentsInChildren<engine::ui::Text>(true)) {
        text->SetFont(text->fontSize() >= 36.0f ? title : content);
    }
}

// A 1280x720 picture of a playing field: sky, ground and two players' coloured blocks.
void WriteThumbnail(const std::string& path, float shift) {
    engine::Image image;
    image.width = 1280;
    image.height = 720;
    image.format = engine::PixelFormat::RGB24;
    // Three bytes a pixel, 1280 * 720 * 3 = 2,764,800 in all. Rows are packed without padding, so
    // pixel (2, 1) starts at (1 * 1280 + 2) * 3 = 3846.
    image.pixels.resize(static_cast<size_t>(image.width) * image.height * 3);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 3];
            const bool ground = y > 520;
            // The blocks stand on the ground in rows 331 to 520 and move towards each other as
            // `shift` grows. At 0 they cover columns 311 to 489 and 791 to 969; at 60, columns 371
            // to 549 and 731 to 909.
            const bool left = std::abs(x - 400 - shift) < 90 && y > 330 && y <= 520;
            const bool right = std::abs(x - 880 + shift) < 90 && y > 330 && y <= 520;
            // The first match wins: left block, right block, ground, then sky. The sky brightens
            // downwards, its red going from 120 at row 0 to 185 at row 520, which stays within a
            // byte.
            p[0] = left ? 240 : right ? 60 : ground ? 90 : static_cast<uint8_t>(120 + y / 8);
            p[1] = left ? 90 : right ? 140 : ground ? 170 : static_cast<uint8_t>(180 + y / 12);
            p[2] = left ? 70 : right ? 240 : ground ? 80 : 250;
        }
    }
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    engine::ImageCodec::WriteFile(path, image);
}

int Run(const Options& options) {
    const std::filesystem::path assets = engine::AppPaths::StreamingAssetsPath();
    engine::LocalizationSystem tables(assets / "localization");
    tables.Initialize();
    // Text lookups go through this static pointer to a local object, so it is set before any
    // screen is built and reset before `Run` returns.
    LocalizationExtensions::UseSystem(&tables);
    std::optional<engine::Locale> locale = tables.GetLocale(options.locale);
    // An unknown language stops here, before fonts are loaded or scratch files are made.
    if (!locale) throw std::invalid_argument("no string tables for the language '" + options.locale + "'");
    tables.SetSelectedLocale(*locale);
    std::shared_ptr<const LocalizationFontBundle> bundle = LoadBundle(assets, options.locale);
    const std::string titleFont = bundle->GetFontAsset(FontType::Title, false)->file().string();
    const std::string contentFont = bundle->GetFontAsset(FontType::Content, false)->file().string();

    // The match: two mini-game videos with thumbnails and one highlight video in Temp; the save
    // file (the leave warning's flag) is a scratch one too, never the player's.
    const std::filesystem::path scratch = std::filesystem::temp_directory_path() / "jh-export-screenshot-match";
    // Clears what an earlier run may have left; a folder that does not exist is no error.
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch);
    // This has to come before the first path is requested below, so that the session files land in
    // the scratch folder.
    SessionFileManager::SetAppFolders(scratch / "data", scratch / "cache");
    engine::SaveFileStore saveFile(scratch / "SaveFile.json");
    SaveFileUtils::UseStore(&saveFile);
    // One short clip serves as all three videos. An empty path means that it could not be written.
    const std::string clip = engine::testing::WriteTestVideo("export-highlight", engine::testing::kColours, 10, 320, 180);
    if (clip.empty()) throw std::runtime_error("could not write the highlight clip");
    // Makes local_game1 and local_game2. Their thumbnails use shifts of 0 and 60, so the two
    // pictures can be told apart.
    for (int game = 0; game < 2; ++game) {
        const std::string id = "local_game" + std::to_string(game + 1);
        const std::string video = SessionFileManager::GetLocalSessionVideoPath(id, SceneRecorder::Quality::P720,
                                                                               SessionFileManager::Location::Temp);
        std::filesystem::create_directories(std::filesystem::path(video).parent_path());
        std::filesystem::copy_file(clip, video, std::filesystem::copy_options::overwrite_existing);
        WriteThumbnail(SessionFileManager::GetLocalSessionVideoThumbnailPath(id, SceneRecorder::Quality::P720,
                                                                            SessionFileManager::Location::Temp),
                       static_cast<float>(game) * 60.0f);
        MetaGameVideoManager::AddMiniGameVideo(id);
    }
    // `copy_file` creates no folders, so the target folder must exist by now. The highlight gets
    // no thumbnail and is registered in a list of its own.
    std::filesystem::copy_file(clip,
                               SessionFileManager::GetLocalSessionVideoPath("local_highlight", SceneRecorder::Quality::P720,
                                                                            SessionFileManager::Location::Temp),
                               std::filesystem::copy_options::overwrite_existing);
    MetaGameVideoManager::AddMetaGameVideo("local_highlight");

    engine::EngineSettings settings;
    // Engine time moves by the step passed to `RunFrames`, not by the wall clock, which keeps
    // animations at the same point in each run.
    settings.manualClock = true;
    engine::Engine engine(settings);
    engine::WindowSettings window;
    window.width = 1280;
    window.height = 720;
    window.headless = true;
    window.vsync = false;
    engine::RenderSystem render(engine, window);

    // Filled in by the scene callback, which captures it by reference. It is still null if the
    // callback never ran, hence the check after the load.
    ViewManager* manager = nullptr;
    engine::SceneManager::RegisterScene(kSceneName, [&](engine::Scene& scene) {
        scene.CreateGameObject("EventSystem").AddComponent<engine::ui::EventSystem>();
        manager = &scene.CreateGameObject("Screens").AddComponent<ViewManager>();
    });
    engine::SceneLoadOperation load = engine.scenes().LoadScene(kSceneName);
    load.WaitForCompletion();
    if (!load.scene() || !manager) throw std::runtime_error("the screenshot scene did not load: " + load.error());

    GameObject& object = engine::Instantiate(Fizzmoor::Common::VideoExportViewTemplate::Make(), &manager->gameObject());
    auto* view = object.GetComponent<Fizzmoor::Common::VideoExportView>();
    // The open task is not awaited here; it goes on while the frames below run.
    manager->OpenView(view, false).Forget("OpenView");
    ApplyFonts(object, titleFont, contentFont);
    // The thumbnail loads on a worker and the clip opens: wait in real time (up to 10 s).
    for (int i = 0; i < 1000 && !(view->rawVideoThumbnail->texture().width > 0 && view->videoLoader->player->isPlaying()); ++i) {
        // Each pass pairs one engine frame with a real pause, giving the worker time to finish.
        // Running out of passes is no error: the picture is then taken with whatever has loaded.
        engine.RunFrames(1, 1.0 / 60.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // This panel is reached through the screen's own back button handler, while the others are
    // switched on directly.
    if (options.panel == "leave") view->TapBackButton();
    if (options.panel == "done") view->downloadCompleteAlert->SetActive(true);
    if (options.panel == "space" || options.panel == "failed") {
        // The alert text comes from the string table with sample numbers: 61 for the space alert,
        // 1 and 2 for the failed save.
        engine::Task<std::string> text = LocalizationExtensions::GetTableStringAsync(
            options.panel == "space" ? "not_enough_space_alert_description" : Fizzmoor::Common::VideoExportView::kSaveFailedKey,
            LocalizationTableName::Main, options.panel == "space" ? std::vector<engine::FormatArgument>{61}
                                                                  : std::vector<engine::FormatArgument>{1, 2});
        for (int i = 0; i < 10 && !text.IsCompleted(); ++i) engine.RunFrames(1, 1.0 / 60.0);
        (options.panel == "space" ? view->notEnoughSpaceDescLabel : view->failedAlertDescLabel)->SetText(text.Result());
        (options.panel == "space" ? view->notEnoughSpaceAlert : view->failedAlert)->SetActive(true);
    }
    // Fonts are applied again because the panel and its text may have changed since the first
    // pass.
    ApplyFonts(object, titleFont, contentFont);
    engine.RunFrames(14, 1.0 / 60.0);
    // A last pass catches texts changed during those 14 frames, and one more frame draws the
    // result. Together they advance the screen by 15 / 60 = 0.25 s.
    ApplyFonts(object, titleFont, contentFont);
    engine.RunFrames(1, 1.0 / 60.0);
    if (!render.SaveScreenshot(options.out)) throw std::runtime_error("could not write " + options.out);
    std::cout << options.out << ": video export in " << locale->ToString() << "\n";
    // The statics outlive this function, so they drop their pointers to its locals and the
    // registered videos before the scratch folder is deleted.
    LocalizationExtensions::UseSystem(nullptr);
    MetaGameVideoManager::metaGameVideoIds.clear();
    MetaGameVideoManager::miniGameVideoIds.clear();
    SessionFileManager::SetAppFolders(std::nullopt, std::nullopt);
    SaveFileUtils::UseStore(nullptr);
    std::filesystem::remove_all(scratch);
    return 0;
}

}  // namespace

// Usage errors and failed steps arrive here as exceptions, go to standard error and give exit code
// 1.
int main(int argc, char** argv) {
    try {
        return Run(ParseOptions(argc, argv));
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
}
