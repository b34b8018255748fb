// Renders one of the app-wide screens headless, in one language, with the app's string tables and
// that language's font bundle, and writes the frame as a PNG:
//   jh_screens_screenshot --screen settings|instructions|survey --locale ja --out /tmp/settings-ja.png
// The instructions screen plays a short clip that the tool generates.
#include "engine/content/ContentCatalog.h"
#include "engine/content/ContentSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/localization/LocalizationSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/storage/AppPaths.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "engine/video/tests/TestVideo.h"
#include "foundation/localisation/ContentFontBundleLoader.h"
#include "foundation/localisation/LocalizationExtensions.h"
#include "foundation/localisation/LocalizedStringKey.h"
#include "foundation/screens/FamilySurveyTemplate.h"
#include "foundation/screens/GameInstructionsView.h"
#include "foundation/screens/GameInstructionsViewModel.h"
#include "foundation/screens/GameInstructionsViewTemplate.h"
#include "foundation/screens/SettingsView.h"
#include "foundation/screens/SettingsViewModel.h"
#include "foundation/screens/SettingsViewTemplate.h"
#include "foundation/screens/SurveyManager.h"
#include "foundation/screens/SurveyOption.h"
#include "foundation/views/ViewManager.h"

#include <chrono>
#include <filesystem>
#include <thread>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using engine::GameObject;
using FontType = LocalizationFontBundle::LocalizationFontType;

constexpr const char* kUsage = "usage: jh_screens_screenshot --screen settings|instructions|survey --locale <code> --out <file.png>";
constexpr const char* kSceneName = "ScreensScreenshot";

// An empty screen or output path means that the option was not given, which ParseOptions refuses.
// The language may be left out and is then English.
struct Options {
    std::string screen;
    std::string locale = "en";
    std::string out;
};

// Accepts the options in any order, and a repeated one overrides the earlier value. Throws with
// the usage text on an unknown argument, on an option without a value and on a missing or unknown
// screen.
Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // The check for a following argument comes before it is read, so "--out" in last place
        // ends in the usage error. The inner choice picks the field to assign, and the increment
        // steps over the value.
        if ((arg == "--screen" || arg == "--locale" || arg == "--out") && i + 1 < argc) {
            (arg == "--screen" ? options.screen : arg == "--locale" ? options.locale : options.out) = argv[++i];
        } else {
            throw std::invalid_argument(kUsage);
        }
    }
    // The language code is not checked here, because the known ones come from the string tables
    // that Run loads.
    if (options.out.empty() || (options.screen != "settings" && options.screen != "instructions" && options.screen != "survey")) {
        throw std::invalid_argument(kUsage);
    }
    return options;
}

// Loads the fonts of one language, for example under the key "LocalizationFontBundle-ja". The
// content system and the loader end with this function, while the bundle lives on through the
// shared pointer.
std::shared_ptr<const LocalizationFontBundle> LoadBundle(const std::filesystem::path& assets, const std::string& code) {
    std::filesystem::path cache = std::filesystem::temp_directory_path() / "jh-screens-screenshot-content";
    engine::ContentSystem content(engine::ContentCatalog::LoadFromFile(assets / "content" / "catalog.json"), cache);
    ContentFontBundleLoader loader(content);
    const std::string key = "LocalizationFontBundle-" + code;
    // The download is finished before the load begins, so the loop below only has to wait for the
    // load itself.
    content.DownloadDependencies(key).WaitForCompletion();
    engine::Task<std::shared_ptr<const LocalizationFontBundle>> load = loader.LoadFontBundle(key);
    // The load advances only while the content system is updated. The limit of 100 rounds turns a
    // load that never finishes into an error instead of a hang.
    for (int i = 0; i < 100 && !load.IsCompleted(); ++i) content.Update();
    if (!load.IsCompleted()) throw std::runtime_error("the font bundle " + key + " did not load");
    return load.Result();
}

// Large texts take the title font, the others the content font.
void ApplyFonts(GameObject& root, const std::string& title, const std::string& content) {
    for (engine::ui::Text* text : root.GetComponentsInChildren<engine::ui::Text>(true)) {
        // The limit itself counts as large: size 36 gets the title font, 35 the content font.
        text->SetFont(text->fontSize() >= 36.0f ? title : content);
    }
}

// The language is set up before any screen is created, because the screens take their texts from
// it. An unknown language therefore fails before the engine and the window exist.
int Run(const Options& options) {
    const std::filesystem::path assets = engine::AppPaths::StreamingAssetsPath();
    engine::LocalizationSystem tables(assets / "localization");
    tables.Initialize();
    LocalizationExtensions::UseSystem(&tables);
    std::optional<engine::Locale> locale = tables.GetLocale(options.locale);
    if (!locale) throw std::invalid_argument("no string tables for the language '" + options.locale + "'");
    tables.SetSelectedLocale(*locale);
    std::shared_ptr<const LocalizationFontBundle> bundle = LoadBundle(assets, options.locale);
    const std::string titleFont = bundle->GetFontAsset(FontType::Title, false)->file().string();
    const std::string contentFont = bundle->GetFontAsset(FontType::Content, false)->file().string();

    engine::EngineSettings settings;
    // Time moves only by the step passed to RunFrames, so fades are equally far along in every
    // run, however fast the machine is.
    settings.manualClock = true;
    engine::Engine engine(settings);
    engine::WindowSettings window;
    window.width = 1280;
    window.height = 720;
    window.headless = true;
    window.vsync = false;
    engine::RenderSystem render(engine, window);

    ViewManager* manager = nullptr;
    // The callback sets the manager through a reference when the scene is built, so the pointer is
    // usable only after the load below has completed. The check after it covers both the scene and
    // the pointer.
    engine::SceneManager::RegisterScene(kSceneName, [&](engine::Scene& scene) {
        scene.CreateGameObject("EventSystem").AddComponent<engine::ui::EventSystem>();
        manager = &scene.CreateGameObject("Screens").AddComponent<ViewManager>();
    });
    engine::SceneLoadOperation load = engine.scenes().LoadScene(kSceneName);
    load.WaitForCompletion();
    if (!load.scene() || !manager) throw std::runtime_error("the screenshot scene did not load: " + load.error());

    GameObject* shown = nullptr;
    if (options.screen == "settings") {
        // The template gets one toggle per available locale. SettingsView leaves its language
        // section inert when the two counts differ.
        GameObject& object = engine::Instantiate(SettingsViewTemplate::Make(static_cast<int>(tables.AvailableLocales().size())),
                                                 &manager->gameObject());
        auto* view = object.GetComponent<SettingsView>();
        view->SetViewModel(std::make_shared<SettingsViewModel>());
        // Opening is not waited for here; the frames run further down carry it through.
        manager->OpenView(view, false).Forget("OpenView");
        shown = &object;
    } else if (options.screen == "instructions") {
        const std::filesystem::path clip =
            engine::testing::WriteTestVideo("how-to-play", engine::testing::kColours, 10, 320, 180);
        if (clip.empty()) throw std::runtime_error("could not write the instruction clip");
        GameObject& object = engine::Instantiate(GameInstructionsViewTemplate::Make(), &manager->gameObject());
        auto* view = object.GetComponent<GameInstructionsView>();
        view->videoBaseAddress = "file://" + clip.parent_path().string();
        view->isConnected = {};
        ActivityBase game;
        game.id = Fizzmoor::Common::GameId::EggDrop;
        // The same clip is listed twice, so that there are as many videos as notes.
        game.videos = {clip.filename().string(), clip.filename().string()};
        game.localizedVideoNotes = {LocalizedStringKey::MINIGAME_SHORT_RULE_EGG_DROP.GetLocalizedString(),
                                    LocalizedStringKey::VIEW_SETUP_TIPS_PAGE_3.GetLocalizedString()};
        view->SetModel(std::make_shared<GameInstructionsViewModel>(game));
        manager->OpenView(view, false).Forget("OpenView");
        // The clip opens on a worker; wait for it in real time (up to 10 s), then show a few frames.
        for (int i = 0; i < 1000 && !view->mediaPlayer->isPlaying(); ++i) {
            // Each round runs a frame as well as sleeping, since the player needs frames to pick
            // up what its worker has done.
            engine.RunFrames(1, 1.0 / 60.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // The loop also ends when its rounds are used up, so the state is checked once more before
        // going on.
        if (!view->mediaPlayer->isPlaying()) throw std::runtime_error("the instruction clip did not start");
        shown = &object;
    } else {
        GameObject& object = engine::Instantiate(FamilySurveyTemplate::Make(), &manager->gameObject());
        auto* survey = object.GetComponent<SurveyManager>();
        // The manager collects its questions during this first frame, so it has to come before the
        // start.
        engine.RunFrames(1, 1.0 / 60.0);
        survey->StartSurvey();
        // Moves past the welcome page to the first question.
        survey->StartQuestions();
        // Selects one option so that the picture shows both the selected and the idle look.
        for (SurveyOption* option : object.GetComponentsInChildren<SurveyOption>(true)) {
            if (option->value == "family") option->DidSelectOption();
        }
        shown = &object;
    }
    // Set before the frames below, so layout already works with these fonts. At 60 frames per
    // second, 45 frames are 0.75 s and 14 are about 0.23 s, both just beyond the fades they wait
    // for.
    ApplyFonts(*shown, titleFont, contentFont);
    // Past the fades (0.2 s for views, 0.5 s for the survey); the clip on a coloured frame.
    engine.RunFrames(options.screen == "instructions" ? 14 : 45, 1.0 / 60.0);
    // A second pass catches texts that were created or given another font during those frames. One
    // more frame then draws the result before it is saved.
    ApplyFonts(*shown, titleFont, contentFont);
    engine.RunFrames(1, 1.0 / 60.0);
    if (!render.SaveScreenshot(options.out)) throw std::runtime_error("could not write " + options.out);
    std::cout << options.out << ": " << options.screen << " in " << locale->ToString() << "\n";
    // The tables are local to this function, so the global pointer to them is cleared before they
    // are destroyed.
    LocalizationExtensions::UseSystem(nullptr);
    return 0;
}

}  // namespace

// Wrong arguments and failures while rendering both arrive here as exceptions. Either way the
// message goes to the error stream and the exit code is 1, so a calling script can tell that no
// picture was completed.
int main(int argc, char** argv) {
    try {
        return Run(ParseOptions(argc, argv));
    } catch (const std::exception& error) {
        std::cerr << "jh_screens_screenshot: " << error.what() << "\n";
        return 1;
    }
}
