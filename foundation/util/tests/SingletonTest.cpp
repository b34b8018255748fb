#include "foundation/util/RhythmSingleton.h"
#include "foundation/util/Singleton.h"

#include "engine/testing/TestEngine.h"

#include <gtest/gtest.h>

namespace {

using engine::testing::TestEngine;

class LandingMusic : public TrovaCommon::Singleton<LandingMusic> {
public:
    LandingMusic* GetThis() override { return this; }
};

class Gate : public Rhythm::Singleton<Gate> {};

TEST(SingletonTest, SecondRootInALaterSceneDestroysItselfAndTheFirstStays) {
    TestEngine test;
    TrovaCommon::SingletonRoot* first = nullptr;
    test.LoadScene([&](engine::Scene& scene) { first = &scene.CreateGameObject("root").AddComponent<TrovaCommon::SingletonRoot>(); });
    test.LoadScene([&](engine::Scene& scene) { scene.CreateGameObject("root").AddComponent<TrovaCommon::SingletonRoot>(); });
    test.RunFrames(1);
    EXPECT_EQ(TrovaCommon::SingletonRoot::Instance(), first);
    EXPECT_EQ(engine::FindObjectsOfType<TrovaCommon::SingletonRoot>().size(), 1u);
    EXPECT_EQ(test.log().Count("Set TrovaCommon::SingletonRoot singleton"), 1);
    engine::DestroyImmediate(&first->gameObject());
    EXPECT_EQ(TrovaCommon::SingletonRoot::Instance(), nullptr);
}

TEST(SingletonTest, UnloadedInstanceLeavesTheSlotEmptyForTheNextOne) {
    TestEngine test;
    test.LoadScene([](engine::Scene& scene) { scene.CreateGameObject("music").AddComponent<LandingMusic>(); });
    ASSERT_NE(LandingMusic::Instance(), nullptr);
    LandingMusic* second = nullptr;
    test.LoadScene([&](engine::Scene& scene) { second = &scene.CreateGameObject("music").AddComponent<LandingMusic>(); });
    EXPECT_EQ(LandingMusic::Instance(), second);
    EXPECT_FALSE(second->willKillItself);
}

TEST(SingletonTest, RhythmSingletonCanBeKilledAndReplaced) {
    TestEngine test;
    Gate* first = nullptr;
    Gate* duplicate = nullptr;
    test.LoadScene([&](engine::Scene& scene) {
        first = &scene.CreateGameObject("gate").AddComponent<Gate>();
        duplicate = &scene.CreateGameObject("gate2").AddComponent<Gate>();
    });
    EXPECT_TRUE(duplicate->willKillItself);
    EXPECT_EQ(Gate::Instance(), first);
    first->KillCurrentSingleton();
    test.RunFrames(1);
    EXPECT_EQ(Gate::Instance(), nullptr);
    EXPECT_EQ(engine::FindObjectOfType<Gate>(), nullptr);
}

}  // namespace
