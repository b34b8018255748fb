/*
 * Pins down the order and conditions in which components receive their lifecycle hooks. Most tests
 * build a scene with Recorder components that write into a journal, run some frames, and compare
 * the journal or frame counts with what is expected. Others cover deferred destruction, as seen
 * through Ref handles and searches, and hooks that throw or destroy their own object.
 */
#include "Recorder.h"

#include "engine/core/Prefab.h"
#include "engine/testing/TestEngine.h"

#include <gtest/gtest.h>

namespace engine::testing {
namespace {

using Journal = std::vector<std::string>;

TEST(LifecycleTest, HooksRunInOrderAcrossAnObjectsLife) {
    Journal journal;  // outlives the engine, whose teardown still runs hooks
    TestEngine test;
    Recorder* recorder = nullptr;
    test.LoadScene([&](Scene& scene) {
        recorder = &scene.CreateGameObject("hero").AddComponent<Recorder>(journal, "hero");
        // Marks the end of the builder; it comes first in the journal because creation hooks wait
        // until the builder has returned.
        journal.push_back("built");
    });
    recorder->logFrames = true;
    test.RunFrames(1, 0.02);
    // Destruction takes effect at the end of the next frame, so the journal shows a second full
    // round of physics, frame and late before the object is deactivated and destroyed.
    Destroy(&recorder->gameObject());
    test.RunFrames(1, 0.02);
    EXPECT_EQ(journal, (Journal{"built", "hero.created", "hero.activated", "hero.started", "hero.physics", "hero.frame",
                                "hero.late", "hero.physics", "hero.frame", "hero.late", "hero.deactivated",
                                "hero.destroyed"}));
}

TEST(LifecycleTest, TemplateComponentsAreCreatedAfterTheWholeBuildInCreationOrder) {
    Journal journal;  // outlives the engine, whose teardown still runs hooks
    TestEngine test;
    test.LoadScene([](Scene&) {});
    Prefab prefab{"pair", [&](GameObject& root) {
                      root.AddComponent<Recorder>(journal, "a");
                      GameObject& child = GameObject::Create("child", &root);
                      child.AddComponent<Recorder>(journal, "b");
                      journal.push_back("built");
                  }};
    Instantiate(prefab);
    // Each component is created and activated before the next one is created. No frame has run
    // since, so neither has started.
    EXPECT_EQ(journal, (Journal{"built", "a.created", "a.activated", "b.created", "b.activated"}));
}

TEST(LifecycleTest, InactiveObjectsGetNoFrameAndAreCreatedOnFirstActivation) {
    Journal journal;  // outlives the engine, whose teardown still runs hooks
    TestEngine test;
    GameObject* parent = nullptr;
    Recorder* child = nullptr;
    test.LoadScene([&](Scene& scene) {
        parent = &scene.CreateGameObject("parent");
        // Only the parent is switched off. The child's own flag is untouched, yet it counts as
        // inactive through its parent.
        parent->SetActive(false);
        child = &GameObject::Create("child", parent).AddComponent<Recorder>(journal, "child");
    });
    test.RunFrames(3);
    EXPECT_EQ(child->frames, 0);
    EXPECT_TRUE(journal.empty()) << "a component of an inactive object must not be created yet";
    parent->SetActive(true);
    test.RunFrames(2);
    EXPECT_EQ(child->frames, 2);
    // Two frames ran but started appears once. Frame entries are absent because logFrames is off;
    // the frames counter covers them.
    EXPECT_EQ(journal, (Journal{"child.created", "child.activated", "child.started"}));
    parent->SetActive(false);
    test.RunFrames(2);
    // The count stays at 2 because deactivation stops frames again.
    EXPECT_EQ(child->frames, 2);
    EXPECT_EQ(journal.back(), "child.deactivated");
}

TEST(LifecycleTest, DisabledComponentIsCreatedButNotActivatedStartedOrFramed) {
    Journal journal;  // outlives the engine, whose teardown still runs hooks
    TestEngine test;
    Recorder* recorder = nullptr;
    test.LoadScene([&](Scene& scene) {
        recorder = &scene.CreateGameObject("o").AddComponent<Recorder>(journal, "r");
        // Unlike an inactive object, a disabled component on an active object is still created;
        // only activation, start and frames wait for it to be enabled.
        recorder->SetEnabled(false);
    });
    test.RunFrames(2);
    EXPECT_EQ(journal, (Journal{"r.created"}));
    EXPECT_EQ(recorder->frames, 0);
    recorder->SetEnabled(true);
    test.RunFrames(1);
    // Enabling continues from where the component stood, without a second created.
    EXPECT_EQ(journal, (Journal{"r.created", "r.activated", "r.started"}));
    EXPECT_EQ(recorder->frames, 1);
}

TEST(LifecycleTest, DestroyedObjectIsGoneFromHandlesAndSearchesAfterTheFrame) {
    Journal journal;  // outlives the engine, whose teardown still runs hooks
    TestEngine test;
    GameObject* target = nullptr;
    test.LoadScene([&](Scene& scene) {
        target = &scene.CreateGameObject("target");
        target->SetTag("Target");
        GameObject::Create("part", target).AddComponent<Recorder>(journal, "part");
    });
    Ref<GameObject> handle(target);
    // Taken from a child object, so that the test can show destruction reaching the whole subtree.
    Ref<Recorder> part(FindObjectOfType<Recorder>());
    ASSERT_TRUE(part);
    Destroy(target);
    EXPECT_TRUE(handle) << "destruction is deferred to the end of the frame";
    test.RunFrames(1);
    EXPECT_FALSE(handle);
    EXPECT_FALSE(part) << "children go with their parent";
    EXPECT_EQ(GameObject::Find("target"), nullptr);
    EXPECT_EQ(GameObject::FindWithTag("Target"), nullptr);
    // Passing true includes inactive objects, which rules out that the component was merely
    // switched off.
    EXPECT_EQ(FindObjectOfType<Recorder>(true), nullptr);
    Destroy(handle.get());  // a gone object: nothing happens
    test.RunFrames(1);
}

TEST(LifecycleTest, DestroyingItselfInsideOnFrameIsSafe) {
    struct SelfDestroyer : Component {
        int frames = 0;
        void OnFrame() override {
            ++frames;
            // The object destroys itself while its own hook is on the call stack, and the next
            // line still reads from it.
            DestroyImmediate(&gameObject());
            EXPECT_EQ(gameObject().name(), "doomed") << "memory stays valid until the frame ends";
        }
    };
    TestEngine test;
    SelfDestroyer* doomed = nullptr;
    test.LoadScene([&](Scene& scene) { doomed = &scene.CreateGameObject("doomed").AddComponent<SelfDestroyer>(); });
    Ref<SelfDestroyer> handle(doomed);
    test.RunFrames(3);
    // The handle was taken before the frames ran, so it now shows that the object is gone.
    EXPECT_FALSE(handle);
}

TEST(LifecycleTest, ThrowingHookIsLoggedWithTheObjectPathAndTheLoopGoesOn) {
    struct Broken : Component {
        void OnFrame() override { throw std::runtime_error("kaput"); }
    };
    Journal journal;  // outlives the engine, whose teardown still runs hooks
    TestEngine test;
    Recorder* healthy = nullptr;
    test.LoadScene([&](Scene& scene) {
        GameObject& root = scene.CreateGameObject("Level");
        GameObject::Create("Broken", &root).AddComponent<Broken>();
        // Created after the throwing component, so a loop that stopped at the exception would
        // leave its count short of 3.
        healthy = &scene.CreateGameObject("Healthy").AddComponent<Recorder>(journal, "healthy");
    });
    test.RunFrames(3);
    EXPECT_EQ(healthy->frames, 3);
    // One error for each of the three frames: a component that throws is not disabled and is
    // called again on the next frame.
    EXPECT_EQ(test.log().Count(LogLevel::Error, "OnFrame"), 3);
    // The path lists the object names from the root down, joined with " | ".
    EXPECT_TRUE(test.log().Contains("'Level | Broken'"));
    EXPECT_TRUE(test.log().Contains("kaput"));
}

TEST(LifecycleTest, AppPauseReachesActiveComponentsOnly) {
    Journal journal;  // outlives the engine, whose teardown still runs hooks
    TestEngine test;
    test.LoadScene([&](Scene& scene) {
        scene.CreateGameObject("on").AddComponent<Recorder>(journal, "on");
        GameObject& off = scene.CreateGameObject("off");
        off.AddComponent<Recorder>(journal, "off");
        off.SetActive(false);
    });
    // Drops the entries made while loading, leaving only the pause entries to compare.
    journal.clear();
    test.engine().SetAppPaused(true);
    // The repeated call changes nothing and must not produce a second paused entry.
    test.engine().SetAppPaused(true);
    test.engine().SetAppPaused(false);
    EXPECT_EQ(journal, (Journal{"on.paused", "on.resumed"}));
}

}  // namespace
}  // namespace engine::testing
