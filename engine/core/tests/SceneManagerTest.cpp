/*
 * Exercises scene loading by registered name: single and additive loads, held-back activation,
 * unloading, failed loads, objects kept across loads, and startup hooks. Builders are registered
 * once for the suite, while each test gets its own engine. Most tests start in "Menu", request
 * another scene, advance frames or wait for completion, and then search for objects to see which
 * scenes exist.
 */
#include "Recorder.h"

#include "engine/async/Awaitables.h"
#include "engine/core/Prefab.h"
#include "engine/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

namespace engine::testing {
namespace {

using Journal = std::vector<std::string>;

class SceneManagerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        SceneManager::RegisterScene("Menu", [](Scene& scene) {
            scene.CreateGameObject("MenuRoot").SetTag("Menu");
        });
        SceneManager::RegisterScene("Game", [](Scene& scene) {
            GameObject& root = scene.CreateGameObject("GameRoot");
            GameObject::Create("Player", &root).SetTag("Player");
            GameObject& hidden = GameObject::Create("Hidden", &root);
            // A plain component on an inactive object, used to compare searches with and without
            // inactive objects.
            hidden.AddComponent<Component>();
            hidden.SetActive(false);
        });
        SceneManager::RegisterScene("Broken", [](Scene& scene) {
            scene.CreateGameObject("Half");
            // Throws after one object was made, leaving a half-built scene to examine.
            throw std::runtime_error("missing asset");
        });
    }
    TestEngine test;
};

TEST_F(SceneManagerTest, SingleLoadReplacesScenesAtTheEndOfTheFrameAndRaisesEvents) {
    ASSERT_TRUE(test.engine().Start("Menu"));
    std::vector<std::string> changes;
    // Added after Start, so the change to the first scene is not recorded.
    test.scenes().activeSceneChanged.Add([&](Scene* previous, Scene* next) {
        changes.push_back((previous ? previous->name() : "-") + ">" + next->name());
    });
    SceneLoadOperation load = test.scenes().LoadScene("Game");
    EXPECT_FALSE(load.isDone());
    // The request alone changes nothing; the old scene can still be searched until the frame has
    // ended.
    EXPECT_NE(GameObject::Find("MenuRoot"), nullptr);
    test.RunFrames(1);
    EXPECT_TRUE(load.isDone());
    EXPECT_EQ(test.scenes().sceneCount(), 1);
    EXPECT_EQ(test.scenes().GetActiveScene()->name(), "Game");
    EXPECT_EQ(GameObject::Find("MenuRoot"), nullptr);
    EXPECT_EQ(changes, (std::vector<std::string>{"Menu>Game"}));
}

TEST_F(SceneManagerTest, AdditiveLoadKeepsTheActiveSceneAndFindsSearchEveryLoadedScene) {
    ASSERT_TRUE(test.engine().Start("Menu"));
    test.scenes().LoadScene("Game", LoadSceneMode::Additive).WaitForCompletion();
    EXPECT_EQ(test.scenes().sceneCount(), 2);
    EXPECT_EQ(test.scenes().GetActiveScene()->name(), "Menu");
    // The path is resolved in the added scene even though "Menu" stays active.
    EXPECT_NE(GameObject::Find("GameRoot/Player"), nullptr);
    EXPECT_NE(GameObject::FindWithTag("Menu"), nullptr);
    EXPECT_EQ(GameObject::Find("Hidden"), nullptr) << "inactive objects are not found by name";
    EXPECT_EQ(FindObjectsOfType<Component>().size(), 0u);
    EXPECT_EQ(FindObjectsOfType<Component>(true).size(), 1u);

    test.scenes().UnloadSceneAsync("Game").WaitForCompletion();
    EXPECT_EQ(test.scenes().sceneCount(), 1);
    EXPECT_EQ(GameObject::FindWithTag("Player"), nullptr);
}

// What a component of an additively loaded scene makes belongs to that scene and goes with it.
TEST_F(SceneManagerTest, ATemplateMadeInAGivenSceneIsUnloadedWithIt) {
    ASSERT_TRUE(test.engine().Start("Menu"));
    test.scenes().LoadScene("Game", LoadSceneMode::Additive).WaitForCompletion();
    Scene* game = test.scenes().GetSceneByName("Game");
    ASSERT_NE(game, nullptr);
    const Prefab spark{"Spark", [](GameObject& root) { root.transform().SetEulerAngles({0, 0, 30}); }};
    GameObject& atTemplate = Instantiate(spark, *game, glm::vec3(1, 2, 0));
    GameObject& turned = Instantiate(spark, *game, glm::vec3(3, 0, 0), glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
    EXPECT_EQ(atTemplate.scene(), game);
    EXPECT_EQ(test.scenes().GetActiveScene()->name(), "Menu") << "not the active scene";
    // A root's world position is its own translation, so exact equality holds; the angles pass
    // through trigonometry and need a tolerance.
    EXPECT_EQ(atTemplate.transform().position(), glm::vec3(1, 2, 0));
    // This overload gives no rotation, so the 30 degrees set by the builder remain. The overload
    // with a rotation replaces them with 90.
    EXPECT_NEAR(atTemplate.transform().eulerAngles().z, 30.0f, 1e-3f) << "the template's own rotation";
    EXPECT_NEAR(turned.transform().eulerAngles().z, 90.0f, 1e-3f);
    Ref<GameObject> handle = &atTemplate;
    test.scenes().UnloadSceneAsync("Game").WaitForCompletion();
    EXPECT_FALSE(handle);
}

TEST_F(SceneManagerTest, HeldBackActivationWaitsAtNinetyPercent) {
    ASSERT_TRUE(test.engine().Start("Menu"));
    // The last argument holds activation back: the load waits at 0.9 and none of its objects can
    // be found, however many frames pass.
    SceneLoadOperation load = test.scenes().LoadSceneAsync("Game", LoadSceneMode::Additive, false);
    test.RunFrames(3);
    EXPECT_FALSE(load.isDone());
    EXPECT_FLOAT_EQ(load.progress(), 0.9f);
    EXPECT_EQ(GameObject::Find("GameRoot"), nullptr);
    load.SetAllowSceneActivation(true);
    bool awaited = false;
    // The coroutine uses the captures stored in the lambda object, so the lambda is kept in a
    // named variable that outlives the task.
    auto waiter = [&]() -> Task<> {
        co_await load.completion();
        awaited = true;
    };
    Task<> task = waiter();
    test.RunFrames(1);
    EXPECT_TRUE(load.isDone());
    EXPECT_TRUE(awaited);
    EXPECT_NE(GameObject::Find("GameRoot"), nullptr);
}

TEST_F(SceneManagerTest, UnregisteredSceneFailsCleanlyAndChangesNothing) {
    ASSERT_TRUE(test.engine().Start("Menu"));
    SceneLoadOperation load = test.scenes().LoadScene("NoSuchScene");
    // The load is already finished when the call returns, with an error set, so no frame is needed
    // to learn of the failure.
    EXPECT_TRUE(load.isDone());
    EXPECT_FALSE(load.error().empty());
    EXPECT_TRUE(test.log().Contains("'NoSuchScene' is not registered"));
    test.RunFrames(2);
    EXPECT_EQ(test.scenes().GetActiveScene()->name(), "Menu");
    // Start reports an unknown scene through its return value.
    EXPECT_FALSE(test.engine().Start("AlsoMissing"));
}

TEST_F(SceneManagerTest, BuilderThatThrowsFailsTheLoadButKeepsWhatWasBuilt) {
    SceneLoadOperation load = test.scenes().LoadScene("Broken");
    load.WaitForCompletion();
    // Waiting does not rethrow the builder's exception; the failure is read from the completion
    // and the log.
    EXPECT_TRUE(load.completion().IsFaulted());
    EXPECT_TRUE(test.log().Contains("missing asset"));
    EXPECT_NE(GameObject::Find("Half"), nullptr);
}

TEST_F(SceneManagerTest, KeptObjectsSurviveSingleLoads) {
    ASSERT_TRUE(test.engine().Start("Menu"));
    // The engine is a fixture member and is torn down after the test body returns, when an
    // ordinary local journal would already be gone. Being static, it must be cleared before use.
    static Journal journal;  // outlives the fixture's engine
    journal.clear();
    GameObject& service = GameObject::Create("AppState");
    service.AddComponent<Recorder>(journal, "app");
    DontDestroyOnLoad(&service);
    test.scenes().LoadScene("Game").WaitForCompletion();
    test.RunFrames(1);
    // Compares addresses, so a new object of the same name would not pass.
    EXPECT_EQ(GameObject::Find("AppState"), &service);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "app.destroyed"), 0);
}

TEST_F(SceneManagerTest, StartupHooksRunBeforeAndAfterTheFirstSceneOnly) {
    static Journal journal;  // outlives the fixture's engine
    journal.clear();
    // The journal is static and therefore not captured, so this builder can stay registered after
    // the test without referring to a dead local.
    SceneManager::RegisterScene("Probe", [&](Scene& scene) {
        scene.CreateGameObject("probe").AddComponent<Recorder>(journal, "probe");
    });
    SceneManager::AddBeforeFirstSceneHook("test.before", [&] { journal.push_back("before"); });
    SceneManager::AddAfterFirstSceneLoadedHook("test.after", [&] { journal.push_back("after"); });
    ASSERT_TRUE(test.engine().Start("Probe"));
    test.scenes().LoadScene("Menu").WaitForCompletion();
    // Loading "Menu" removes the probe but adds neither "before" nor "after" again, so both hooks
    // belong to the first scene only.
    EXPECT_EQ(journal, (Journal{"before", "probe.created", "probe.activated", "after", "probe.deactivated",
                                "probe.destroyed"}));
    // Hooks are registered on SceneManager itself, not on this test's engine, so they would
    // otherwise run when a later test starts.
    SceneManager::RemoveStartupHooks("test.before");
    SceneManager::RemoveStartupHooks("test.after");
}

}  // namespace
}  // namespace engine::testing
