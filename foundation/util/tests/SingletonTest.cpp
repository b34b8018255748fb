/*
 * Runs both singleton bases through scene loads in a test engine: a duplicate, an unloaded
 * instance, an explicit kill and a return from the background. The registration is a static per
 * type, so it outlives a single TestEngine. Tests whose object survives scene loads therefore
 * destroy it themselves before they end.
 */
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

// Needs no GetThis, since the Rhythm base casts itself to the subclass.
class Gate : public Rhythm::Singleton<Gate> {};

TEST(SingletonTest, SecondRootInALaterSceneDestroysItselfAndTheFirstStays) {
    TestEngine test;
    TrovaCommon::SingletonRoot* first = nullptr;
    test.LoadScene([&](engine::Scene& scene) { first = &scene.CreateGameObject("root").AddComponent<TrovaCommon::SingletonRoot>(); });
    test.LoadScene([&](engine::Scene& scene) { scene.CreateGameObject("root").AddComponent<TrovaCommon::SingletonRoot>(); });
    // The duplicate was removed through Destroy, not DestroyImmediate, so a frame runs before the
    // objects are counted.
    test.RunFrames(1);
    EXPECT_EQ(TrovaCommon::SingletonRoot::Instance(), first);
    EXPECT_EQ(engine::FindObjectsOfType<TrovaCommon::SingletonRoot>().size(), 1u);
    // The duplicate returns from OnCreated before the log line, so only the first root writes it.
    EXPECT_EQ(test.log().Count("Set TrovaCommon::SingletonRoot singleton"), 1);
    // The root is kept across loads, so it has to be destroyed by hand; the registered reference
    // then reads as null.
    engine::DestroyImmediate(&first->gameObject());
    EXPECT_EQ(TrovaCommon::SingletonRoot::Instance(), nullptr);
}

// LandingMusic does not ask to survive scene loads, so the second load removes the first instance
// and the newcomer finds the slot empty, not a rival.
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
    // Checked before any frame runs, because Destroy has already been called on the duplicate's
    // object.
    EXPECT_TRUE(duplicate->willKillItself);
    EXPECT_EQ(Gate::Instance(), first);
    // Clears the slot at once and destroys the registered object; the frame after it lets the
    // destruction finish before the search.
    first->KillCurrentSingleton();
    test.RunFrames(1);
    EXPECT_EQ(Gate::Instance(), nullptr);
    EXPECT_EQ(engine::FindObjectOfType<Gate>(), nullptr);
}

// Coming back from the background: with the reset switch on, the registration of a singleton
// without a pause hook of its own is cleared, so the restart scene's instance registers while the
// first (kept across loads) lives on; with it off the first stays registered and the copy goes.
TEST(SingletonTest, AReturnWithTheResetSwitchLetsTheRestartScenesInstanceRegister) {
    // Sets the real entry aside for the test. Indexing creates an empty entry when there was none,
    // which the last line of the test removes again.
    auto saved = std::move(GlobalConfig::cache()["ProductionGlobalConfig"]);
    for (bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset switch on" : "reset switch off");
        auto config = std::make_unique<GlobalConfig>();
        config->resetAppStateOnBackgrounded = reset;
        // Installed before the engine and the root exist, so the pause hook finds this pass's
        // switch setting.
        GlobalConfig::cache()["ProductionGlobalConfig"] = std::move(config);
        TestEngine test;
        TrovaCommon::SingletonRoot* first = nullptr;
        test.LoadScene([&](engine::Scene& scene) { first = &scene.CreateGameObject("root").AddComponent<TrovaCommon::SingletonRoot>(); });
        test.RunFrames(1);
        ASSERT_EQ(TrovaCommon::SingletonRoot::Instance(), first);

        test.engine().SetAppPaused(true);
        test.RunFrames(1);
        EXPECT_EQ(TrovaCommon::SingletonRoot::Instance(), first) << "going to the background changes nothing";
        test.engine().SetAppPaused(false);
        test.RunFrames(1);
        // Only the return, with isPaused false, can clear the slot, and only with the switch on.
        EXPECT_EQ(TrovaCommon::SingletonRoot::Instance() == nullptr, reset);

        TrovaCommon::SingletonRoot* restarted = nullptr;
        test.LoadScene([&](engine::Scene& scene) {
            restarted = &scene.CreateGameObject("root").AddComponent<TrovaCommon::SingletonRoot>();
        });
        test.RunFrames(1);
        // With the switch on, the new root finds an empty slot and registers. With it off, the new
        // root finds the first one and destroys itself.
        EXPECT_EQ(TrovaCommon::SingletonRoot::Instance(), reset ? restarted : first);
        EXPECT_EQ(engine::FindObjectsOfType<TrovaCommon::SingletonRoot>().size(), reset ? 2u : 1u);
        // One line is written per registration, so two registrations give 2.
        EXPECT_EQ(test.log().Count("Set TrovaCommon::SingletonRoot singleton"), reset ? 2 : 1);
        // These roots survive scene loads; destroying them empties the static slot, so the next
        // pass starts without a registered instance.
        for (auto* root : engine::FindObjectsOfType<TrovaCommon::SingletonRoot>()) engine::DestroyImmediate(&root->gameObject());
    }
    GlobalConfig::cache()["ProductionGlobalConfig"] = std::move(saved);
    if (!GlobalConfig::cache()["ProductionGlobalConfig"]) GlobalConfig::cache().erase("ProductionGlobalConfig");
}

}  // namespace
