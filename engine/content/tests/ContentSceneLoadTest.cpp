/*
 * Runs scene loads by content key through a test engine, with files copied from a temporary source
 * folder into a cache folder beside it. Content callbacks are forwarded to the engine's scheduler,
 * so the tests run frames to have them delivered. They follow a held-back load up to its
 * activation, an additive load up to its unload, and loads that fail at different stages, and they
 * check the state between frames to pin down when each step happens.
 */
#include "engine/content/ContentSystem.h"

#include "engine/content/ContentException.h"
#include "engine/core/GameObject.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/tests/TempFolder.h"
#include "engine/testing/TestEngine.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace engine {
namespace {

using testing_support::TempFolder;

std::string ContentSceneLoadMessage(std::exception_ptr error) { return ContentException::Message(error); }

// The failure of a completed task (observing it), empty when it succeeded.
template <class T>
std::string Fault(const Task<T>& task) {
    EXPECT_TRUE(task.IsCompleted());
    try {
        task.Result();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

// Scenes by content key through a running engine, with content copied from a local folder.
class ContentSceneLoadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Each builder creates one root with its own name, so finding that name tells whether the
        // scene is loaded.
        SceneManager::RegisterScene("ContentTestBoot", [](Scene& scene) { scene.CreateGameObject("BootRoot"); });
        SceneManager::RegisterScene("ContentTestLanding", [](Scene& scene) { scene.CreateGameObject("LandingRoot"); });
        SceneManager::RegisterScene("ContentTestGame", [](Scene& scene) { scene.CreateGameObject("GameRoot"); });
    }

    void SetUp() override {
        std::filesystem::create_directories(folder / "source");
        AtomicFile::WriteAll(folder / "source" / "landing.json", "{\"landing\": true}");
        AtomicFile::WriteAll(folder / "source" / "game.json", "{\"game\": true}");
        // The sizes are the byte counts of the texts written above: {"landing": true} has 17 and
        // {"game": true} has 14. The last three entries are for failures: Unbuilt names a scene
        // without a builder, Missing a file that is not written, and Sound is no scene.
        nlohmann::json catalog = {
            {"location", (folder / "source").string()},
            {"entries",
             {{"PartyLanding", {{"scene", "ContentTestLanding"}, {"files", {{{"path", "landing.json"}, {"size", 17}}}}}},
              {"CopyCat", {{"scene", "ContentTestGame"}, {"files", {{{"path", "game.json"}, {"size", 14}}}}}},
              {"Unbuilt", {{"scene", "ContentTestNoBuilder"}, {"files", nlohmann::json::array()}}},
              {"Missing", {{"scene", "ContentTestGame"}, {"files", {{{"path", "gone.json"}, {"size", 3}}}}}},
              {"Sound", {{"type", "audio"}, {"files", nlohmann::json::array()}}}}}};
        system = std::make_unique<ContentSystem>(ContentCatalog::Parse(catalog.dump(), folder.path()), folder / "cache");
        system->SetDispatchTarget([this](DispatchQueue::Work work) { test.engine().scheduler().Post(std::move(work)); });
        ASSERT_TRUE(test.engine().Start("ContentTestBoot"));
    }
    // Drops the system while the engine that its dispatch target refers to, and the folder, still
    // exist.
    void TearDown() override { system.reset(); }

    TempFolder folder;
    testing::TestEngine test;
    std::unique_ptr<ContentSystem> system;
};

TEST_F(ContentSceneLoadTest, APreloadWaitsForActivationAndTheBlockingWaitEndsTheDownload) {
    SceneLoadHandle landing = system->LoadScene("PartyLanding", LoadSceneMode::Single, false, 100);
    EXPECT_EQ(landing.Status(), OperationStatus::None);
    landing.WaitForCompletion();

    EXPECT_EQ(landing.Status(), OperationStatus::Succeeded);
    EXPECT_TRUE(std::filesystem::exists(folder / "cache" / "landing.json"));
    EXPECT_EQ(landing.Result(), nullptr) << "not activated yet";
    test.RunFrames(3);
    EXPECT_NE(GameObject::Find("BootRoot"), nullptr);
    EXPECT_EQ(GameObject::Find("LandingRoot"), nullptr);
    // The status is already Succeeded, but the operation is held back, so progress rests at 0.9
    // and not at 1.
    EXPECT_FLOAT_EQ(landing.PercentComplete(), 0.9f);

    Task<void> activation = landing.ActivateAsync();
    // Activation just lifts the hold. The scene is built during the next frame, so the task is
    // still open here and complete after one frame.
    EXPECT_FALSE(activation.IsCompleted());
    test.RunFrames(1);
    EXPECT_EQ(Fault(activation), "");
    ASSERT_NE(landing.Result(), nullptr);
    EXPECT_EQ(landing.Result()->name(), "ContentTestLanding");
    EXPECT_EQ(test.scenes().GetActiveScene(), landing.Result());
    EXPECT_EQ(GameObject::Find("BootRoot"), nullptr) << "single mode replaced the first scene";
    EXPECT_NE(GameObject::Find("LandingRoot"), nullptr);
    EXPECT_EQ(landing.PercentComplete(), 1.0f);
}

TEST_F(ContentSceneLoadTest, AnAdditiveLoadDownloadsLoadsAndUnloads) {
    SceneLoadHandle game = system->LoadScene("CopyCat", LoadSceneMode::Additive, true, 100);
    std::vector<OperationStatus> completions;
    game.OnCompleted([&](const SceneLoadHandle& done) { completions.push_back(done.Status()); });
    Task<OperationStatus> awaited = game.WhenDone();
    // The copy runs on a worker; the frames after it are deterministic.
    game.Download().WaitForCompletion();
    // The content is there, but no frame has run since, so neither the scene load nor the delivery
    // behind WhenDone has happened yet.
    EXPECT_FALSE(awaited.IsCompleted());
    ASSERT_TRUE(test.RunUntil([&] { return awaited.IsCompleted(); }, 3));

    EXPECT_EQ(awaited.Result(), OperationStatus::Succeeded);
    EXPECT_EQ(completions, std::vector<OperationStatus>{OperationStatus::Succeeded});
    ASSERT_NE(game.Result(), nullptr);
    EXPECT_EQ(test.scenes().sceneCount(), 2);
    EXPECT_EQ(test.scenes().GetActiveScene()->name(), "ContentTestBoot");
    EXPECT_NE(GameObject::Find("GameRoot"), nullptr);

    Task<void> unload = system->UnloadSceneAsync(game, true);
    test.RunFrames(1);
    EXPECT_EQ(Fault(unload), "");
    EXPECT_EQ(test.scenes().sceneCount(), 1);
    EXPECT_EQ(GameObject::Find("GameRoot"), nullptr);
    // The unload has released the handle, so a second unload faults at once; its message can still
    // name the key.
    EXPECT_FALSE(game.IsValid());
    EXPECT_EQ(Fault(system->UnloadSceneAsync(game, true)), "scene 'CopyCat' is not loaded");
}

TEST_F(ContentSceneLoadTest, LoadsThatCannotHappenFailWithAClearCause) {
    struct Case {
        const char* key;
        const char* innermost;
    };
    const Case cases[] = {
        {"Nope", "unknown content key 'Nope'"},
        {"Sound", "content key 'Sound' is not a scene"},
        {"Unbuilt", "scene 'ContentTestNoBuilder' is not registered"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        SceneLoadHandle handle = system->LoadScene(c.key, LoadSceneMode::Additive, true, 100);
        ASSERT_TRUE(test.RunUntil([&] { return handle.IsDone(); }, 10));
        EXPECT_EQ(handle.Status(), OperationStatus::Failed);
        // The innermost cause is compared because outer errors wrap it: for Unbuilt, SceneError
        // puts "cannot load scene 'Unbuilt'" around the text expected here.
        EXPECT_EQ(ContentSceneLoadMessage(ContentException::Innermost(handle.OperationException())), c.innermost);
        EXPECT_EQ(handle.Result(), nullptr);
        EXPECT_EQ(Fault(handle.ActivateAsync()), "scene '" + std::string(c.key) + "' is not loaded");
    }

    SceneLoadHandle missing = system->LoadScene("Missing", LoadSceneMode::Additive, true, 100);
    // No frame is needed: the wait ends the download, and Start then passes the download's error
    // on as it is. The outermost message is therefore the download's and not one about loading a
    // scene.
    missing.WaitForCompletion();
    EXPECT_EQ(missing.Status(), OperationStatus::Failed);
    EXPECT_EQ(ContentSceneLoadMessage(missing.OperationException()), "cannot download 'Missing'");
    test.RunFrames(2);
    EXPECT_EQ(test.scenes().sceneCount(), 1) << "a failed download loads no scene";
    // Covers the Unbuilt case as well, where Start checks the registration itself before the scene
    // manager can create an operation that fails unobserved.
    EXPECT_EQ(test.unobservedFailures(), 0);
}

}  // namespace
}  // namespace engine
