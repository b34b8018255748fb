/*
 * Gives each test a fresh bench scene whose global services point at objects the fixture owns.
 * SetUp prepares the folders, stores and fakes and installs them; Open, called by the test, then
 * builds the scene, so a test can change a service in between. The helpers press buttons and run
 * frames until the bench's message panel shows a result. TearDown drops the scene first and then
 * detaches the globals, because some of them hold plain pointers to fixture members.
 */
#pragma once

// The bench scene on the manual clock with its services in a scratch folder: session folders,
// preferences, the gateway (an unreachable endpoint unless a test points it at the test backend),
// a gallery folder, a scripted media picker and a recording attribution service.
#include "backend/gateway/ParseGraphQLManager.h"
#include "engine/core/SceneManager.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/storage/ProtectedStorage.h"
#include "engine/testing/TestEngine.h"
#include "foundation/storage/PlayerPrefsStore.h"
#include "media/sessionfiles/SessionFileManager.h"
#include "media/upload/UploadManager.h"
#include "platform/analytics/RecordingAttribution.h"
#include <fmt/format.h>
#include "platform/sharing/FolderGallery.h"
#include "platform/sharing/IMediaPicker.h"
#include "tools/bench/ParseDevScene.h"
#include "tools/bench/ParseDevSceneController.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace Fizzmoor::Common::testing {

namespace fs = std::filesystem;

// Answers picks as the test says.
class ScriptedMediaPicker final : public platform::IMediaPicker {
public:
    bool busy = false;
    // Empty stands for a pick that gives no file; set it before the press, since the completion
    // runs inside the call.
    std::optional<std::string> answer;
    int opened = 0;
    std::string title;

    bool IsMediaPickerBusy() const override { return busy; }
    Permission GetImageOrVideoFromGallery(Completion completion, const std::string& pickTitle) override {
        ++opened;
        title = pickTitle;
        completion(answer);
        return Permission::Granted;
    }
};

class BenchFixture : public ::testing::Test {
protected:
    static constexpr const char* kUnreachable = "http://127.0.0.1:9/graphql";

    void SetUp() override {
        // Process id and test name keep parallel runs apart, for example
        // jh-bench-4711-ScreenshotIsSavedToItsAlbum; remove_all clears what an earlier process
        // with the same id left.
        dir = fs::temp_directory_path() /
              ("jh-bench-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        SessionFileManager::SetAppFolders(dir / "data", dir / "cache");
        // The store makes its folders when it is created.
        SessionFileManager::Reinitalize();
        preferences = std::make_unique<engine::PreferenceStore>(dir / "preferences.sqlite");
        protectedStorage = std::make_unique<engine::ProtectedStorage>(dir / "protected.json");
        PlayerPrefsStore::UseStore(preferences.get());
        ParseGraphQLManager::Environment environment;
        environment.preferences = preferences.get();
        environment.protectedStorage = protectedStorage.get();
        environment.applicationId = "bench-test";
        // Well below the 30 s of Until, so a request that times out can still reach the panel
        // during the wait.
        environment.requestTimeout = std::chrono::milliseconds(5000);
        ParseGraphQLManager::SetEnvironment(environment);
        ParseGraphQLManager::Reinitalize(kUnreachable);
        gallery = std::make_shared<platform::FolderGallery>(dir / "gallery");
        platform::IGalleryService::Use(gallery);
        picker = std::make_shared<ScriptedMediaPicker>();
        platform::IMediaPicker::Use(picker);
        attribution = std::make_shared<platform::RecordingAttribution>();
        platform::IAttributionService::SetCurrent(attribution);
        // A static field: it would carry one test's input into the next.
        ParseDevSceneController::inputSessionId.clear();
    }

    void TearDown() override {
        // The scene goes before the services its objects use.
        test.reset();
        Utils::Upload::UploadManager::Reinitalize();
        ParseDevSceneController::inputSessionId.clear();
        platform::IAttributionService::SetCurrent(nullptr);
        platform::IMediaPicker::Use(nullptr);
        platform::IGalleryService::Use(nullptr);
        ParseGraphQLManager::SetEnvironment({});
        ParseGraphQLManager::Reinitalize(kUnreachable);
        PlayerPrefsStore::UseStore(nullptr);
        SessionFileManager::SetAppFolders(std::nullopt, std::nullopt);
        // With an error code remove_all does not throw, so a file that cannot be deleted does not
        // fail the test.
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // Loads the bench and runs its first frame.
    ParseDevSceneController& Open() {
        // The new engine is made before the assignment destroys an old one; a test that reopens
        // the bench resets test first, so that two engines do not overlap.
        test = std::make_unique<engine::testing::TestEngine>();
        Utils::Upload::UploadManager::Reinitalize();
        test->LoadScene(&ParseDevScene::Build);
        test->RunFrames(1);
        bench = engine::FindObjectOfType<ParseDevSceneController>();
        EXPECT_NE(bench, nullptr);
        return *bench;
    }

    std::string Panel() const { return bench->messagePanelText->Value(); }
    // What a handler appended to the panel.
    std::string Appended(const std::function<void()>& press) {
        const std::string before = Panel();
        press();
        // Holds just what press added before it returned. The panel must not shrink below its old
        // length, or substr throws.
        return Panel().substr(before.size());
    }

    // Frames until `done`; workers and the backend answer in real time (30 s at most).
    bool Until(const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // done is checked before the clock and before any frame: a condition already true costs no
        // frame.
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            test->RunFrames(1);
            std::this_thread::yield();
        }
        return true;
    }
    // Frames until the panel holds `text`.
    bool UntilPanelHas(const std::string& text) {
        // Searches the whole panel, so text from an earlier press matches too.
        return Until([&] { return Panel().find(text) != std::string::npos; });
    }

    void WriteFile(const fs::path& path, const std::string& bytes = "bytes") {
        fs::create_directories(path.parent_path());
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before the next one.
        std::ofstream(path, std::ios::binary) << bytes;
    }

    fs::path dir;
    std::unique_ptr<engine::PreferenceStore> preferences;
    std::unique_ptr<engine::ProtectedStorage> protectedStorage;
    std::shared_ptr<platform::FolderGallery> gallery;
    std::shared_ptr<ScriptedMediaPicker> picker;
    std::shared_ptr<platform::RecordingAttribution> attribution;
    std::unique_ptr<engine::testing::TestEngine> test;
    // Belongs to the scene; invalid once test is reset.
    ParseDevSceneController* bench = nullptr;
};

}  // namespace Fizzmoor::Common::testing
