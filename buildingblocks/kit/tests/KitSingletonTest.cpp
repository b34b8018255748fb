/*
 * Tests the singleton base through two small components and the registry that kills them. Each
 * test builds its own engine and scenes, adds components in a chosen order, then runs a frame so
 * that pending destruction takes effect before it counts the objects left. The two components note
 * their names in a shared list when killed, which lets the last test check the order.
 */
#include "buildingblocks/kit/SingletonManager.h"

#include "engine/core/SceneManager.h"
#include "engine/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::testing::TestEngine;

// Global to the file, so a test that checks it must clear it first.
std::vector<std::string> killOrder;

class Metronome : public Rhythm::Singleton<Metronome> {
public:
    // Records the call, then passes it to the base, which does the actual kill.
    void KillCurrentSingleton() override {
        killOrder.push_back("Metronome");
        Rhythm::Singleton<Metronome>::KillCurrentSingleton();
    }
};

class Conductor : public Rhythm::Singleton<Conductor> {
public:
    void KillCurrentSingleton() override {
        killOrder.push_back("Conductor");
        Rhythm::Singleton<Conductor>::KillCurrentSingleton();
    }
};

TEST(KitSingletonTest, DuplicateInOneSceneDestroysItselfAndTheFirstStaysRegistered) {
    TestEngine test;
    Metronome* first = nullptr;
    Metronome* second = nullptr;
    test.LoadScene([&](engine::Scene& scene) {
        first = &scene.CreateGameObject("first").AddComponent<Metronome>();
        second = &scene.CreateGameObject("second").AddComponent<Metronome>();
    });
    EXPECT_EQ(Metronome::Instance(), first);
    EXPECT_FALSE(first->willKillItself);
    // The flag is already set when the scene has loaded, while the object itself is gone only
    // after the next frame.
    EXPECT_TRUE(second->willKillItself);
    EXPECT_EQ(test.log().Count("Metronome singleton"), 1) << "only the registered instance logs";
    test.RunFrames(1);
    EXPECT_EQ(engine::FindObjectsOfType<Metronome>().size(), 1u);
}

TEST(KitSingletonTest, RegistrySurvivesSceneLoadsAndAKilledSingletonCanRegisterAgain) {
    TestEngine test;
    Rhythm::SingletonManager* manager = nullptr;
    test.LoadScene([&](engine::Scene& scene) {
        manager = &scene.CreateGameObject("registry").AddComponent<Rhythm::SingletonManager>();
    });
    // The second scene brings its own registry, which meets the one kept from the first scene.
    test.LoadScene([&](engine::Scene& scene) { scene.CreateGameObject("registry").AddComponent<Rhythm::SingletonManager>(); });
    test.RunFrames(1);
    EXPECT_EQ(Rhythm::SingletonManager::Instance(), manager) << "the kept registry stays, the newcomer leaves";
    EXPECT_EQ(engine::FindObjectsOfType<Rhythm::SingletonManager>().size(), 1u);

    // Killing must also clear the registration; otherwise the next registry would count as a
    // duplicate and destroy itself.
    manager->KillCurrentSingleton();
    test.RunFrames(1);
    EXPECT_EQ(Rhythm::SingletonManager::Instance(), nullptr);
    Rhythm::SingletonManager* next = nullptr;
    test.LoadScene([&](engine::Scene& scene) {
        next = &scene.CreateGameObject("registry").AddComponent<Rhythm::SingletonManager>();
    });
    EXPECT_EQ(Rhythm::SingletonManager::Instance(), next);
    EXPECT_FALSE(next->willKillItself);
}

TEST(KitSingletonTest, KillAllSingletonsKillsTheEntriesInListOrderThenTheRegistry) {
    TestEngine test;
    killOrder.clear();
    Rhythm::SingletonManager* manager = nullptr;
    test.LoadScene([&](engine::Scene& scene) {
        Conductor& conductor = scene.CreateGameObject("conductor").AddComponent<Conductor>();
        Metronome& metronome = scene.CreateGameObject("metronome").AddComponent<Metronome>();
        engine::GameObject& gone = scene.CreateGameObject("gone");
        // The metronome above registered first, so this one is the duplicate that destroys itself.
        Metronome& duplicate = gone.AddComponent<Metronome>();
        manager = &scene.CreateGameObject("registry").AddComponent<Rhythm::SingletonManager>();
        // The conductor was created first but is listed last, so the expected result tells list
        // order from creation order.
        manager->allSingletons = {&metronome, &duplicate, &conductor};
    });
    test.RunFrames(1);  // the duplicate's object is gone: its entry is skipped
    manager->KillAllSingletons();
    // A single "Metronome" shows that the entry of the destroyed duplicate was passed over.
    EXPECT_EQ(killOrder, (std::vector<std::string>{"Metronome", "Conductor"}));
    test.RunFrames(1);
    EXPECT_EQ(Metronome::Instance(), nullptr);
    EXPECT_EQ(Conductor::Instance(), nullptr);
    EXPECT_EQ(Rhythm::SingletonManager::Instance(), nullptr);
    EXPECT_TRUE(engine::FindObjectsOfType<Rhythm::SingletonManager>(true).empty());
    EXPECT_TRUE(engine::FindObjectsOfType<Conductor>(true).empty());
}

}  // namespace
