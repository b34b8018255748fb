// The admin screen against a running test backend (testbackend/start), headless, after a best-
// sessions query of one game, written as a PNG:
//   jh_admin_screenshot --env build/testbackend/env --game RezOzovida --out /tmp/admin.png
#include "backend/gateway/ParseGraphQLManager.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/render/RenderSystem.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/storage/ProtectedStorage.h"
#include "foundation/config/GlobalConfig.h"
#include "media/sessionfiles/SessionFileManager.h"
#include "tools/admin/AdminScene.h"
#include "tools/admin/PasswordProtectView.h"
#include "tools/admin/AdminUISceneManager.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <stdexcept>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace Fizzmoor::Common;

constexpr const char* kUsage = "usage: jh_admin_screenshot --env <backend env file> [--game <GameId name>] --out <file.png>";

// Splits each line at its first equals sign, so "A=b=c" gives A the value "b=c". Lines without one
// are skipped and a repeated key keeps its last value. A file that cannot be opened gives an empty
// map, which Run then reports as a missing backend.
std::map<std::string, std::string> ReadEnv(const fs::path& file) {
    std::map<std::string, std::string> values;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}

int Run(int argc, char** argv) {
    std::string envFile, game = "RezOzovida", out;
    // Arguments are read in pairs, so a last flag without a value is not looked at. With "--env f
    // --out" the loop ends after the first pair, out stays empty and the usage error follows.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--env") envFile = argv[i + 1];
        else if (arg == "--game") game = argv[i + 1];
        else if (arg == "--out") out = argv[i + 1];
        else throw std::invalid_argument(kUsage);
    }
    if (envFile.empty() || out.empty()) throw std::invalid_argument(kUsage);
    auto env = ReadEnv(envFile);
    // The index operator adds an empty value for an absent key, so a missing and an empty entry
    // are treated alike.
    if (env["JH_TEST_BACKEND_URL"].empty()) throw std::runtime_error("no backend in " + envFile);

    const fs::path scratch = fs::temp_directory_path() / ("jh-admin-screenshot-" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    SessionFileManager::SetAppFolders(scratch / "data", scratch / "cache");
    // The gateway gets plain pointers to these two, so they have to outlive its use. Being
    // declared before the engine, they are also destroyed after it.
    engine::PreferenceStore preferences(scratch / "preferences.sqlite");
    engine::ProtectedStorage secrets(scratch / "protected.json");
    ParseGraphQLManager::Environment backend;
    backend.preferences = &preferences;
    backend.protectedStorage = &secrets;
    backend.applicationId = env["JH_TEST_BACKEND_APP_ID"];
    ParseGraphQLManager::SetEnvironment(backend);
    auto config = std::make_unique<GlobalConfig>();
    config->parseGraphQLEndpoint = env["JH_TEST_BACKEND_URL"];
    config->parseEndpoint = env["JH_TEST_BACKEND_SERVER_URL"];
    config->parseApplicationId = env["JH_TEST_BACKEND_APP_ID"];
    // The tool opens through its password panel, on this run's own password.
    const std::string password = "admin screenshot";
    config->staffPasswordDigest = PasswordProtectView::Digest("", password);
    // The configuration is complete before it is moved into the cache, and it is in place before
    // the scene loads.
    GlobalConfig::cache()["ProductionGlobalConfig"] = std::move(config);

    engine::EngineSettings settings;
    // Engine time advances only by the step given to RunFrames, however long the real waits take.
    settings.manualClock = true;
    engine::Engine engine(settings);
    engine::WindowSettings window;
    window.width = 1280;
    window.height = 720;
    window.headless = true;
    window.vsync = false;
    engine::RenderSystem render(engine, window);
    AdminScene::Register();
    engine::SceneLoadOperation load = engine.scenes().LoadScene(AdminScene::kSceneName);
    load.WaitForCompletion();
    // Runs frames until the condition holds, at most 3000 times: 50 seconds of engine time and at
    // least 15 seconds of real time. The sleep leaves real time for workers and the backend. The
    // condition is asked once more at the end, so the last frame counts too.
    auto until = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 3000 && !done(); ++i) {
            engine.RunFrames(1, 1.0 / 60.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    };
    engine.RunFrames(2, 1.0 / 60.0);
    // The submission is skipped when no password panel is found.
    if (PasswordProtectView* lock = engine::FindObjectOfType<PasswordProtectView>()) lock->OnSubmitPassword(password);
    AdminUISceneManager* manager = nullptr;
    // The condition also stores the manager it finds, so after success the pointer is set and its
    // view exists.
    if (!until([&] { return (manager = engine::FindObjectOfType<AdminUISceneManager>()) && manager->view; })) {
        throw std::runtime_error("the admin screen did not open");
    }
    AdminUIView* view = manager->view.get();
    AdminUIViewModel* model = view->model().get();
    manager->SetInputGameId(game);
    view->OnTapGetBestGameSessionsButton();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test. A
    // message that begins differently keeps the wait going until its limit.
    if (!until([&] { return model->messagePanelText.Value().rfind("Fetched ", 0) == 0; })) {
        throw std::runtime_error("the query did not finish");
    }
    // Half a second of engine time lets the table draw its rows before the picture is taken.
    engine.RunFrames(30, 1.0 / 60.0);
    if (!render.SaveScreenshot(out)) throw std::runtime_error("could not write " + out);
    std::cout << out << ": " << model->topSessionsTableSource.size() << " rows\n";
    GlobalConfig::cache().erase("ProductionGlobalConfig");
    // With an error code the removal does not throw, so a failed clean-up does not turn a written
    // screenshot into a failure.
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
    return 0;
}

}  // namespace

// Turns every standard exception from Run into one line on the error stream and exit code 1.
int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "jh_admin_screenshot: " << error.what() << "\n";
        return 1;
    }
}
