#include "minigames/common/MiniGameSceneKit.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/physics3d/Physics3D.h"
#include "engine/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <string>

namespace Fizzmoor::Common {
namespace {

constexpr int kBallLayer = 9;

// The physics settings a game scene can change, as read at one moment.
struct PhysicsSnapshot {
    glm::vec2 gravity2D{};
    glm::vec3 gravity3D{};
    bool queriesHitTriggers = false;
    bool defaultLayerIgnoresItself = false;
    bool ballLayerIgnoresDefault = false;

    static PhysicsSnapshot Now() {
        return {engine::Physics2D::gravity(), engine::Physics3D::gravity(), engine::Physics2D::queriesHitTriggers(),
                engine::Physics2D::GetIgnoreLayerCollision(0, 0), engine::Physics2D::GetIgnoreLayerCollision(kBallLayer, 0)};
    }
};

PhysicsSnapshot Defaults() {
    return {{0.0f, -9.81f}, {0.0f, -9.81f, 0.0f}, true, false, false};
}

void ExpectSame(const PhysicsSnapshot& actual, const PhysicsSnapshot& expected, const std::string& when) {
    EXPECT_EQ(actual.gravity2D, expected.gravity2D) << when;
    EXPECT_EQ(actual.gravity3D, expected.gravity3D) << when;
    EXPECT_EQ(actual.queriesHitTriggers, expected.queriesHitTriggers) << when;
    EXPECT_EQ(actual.defaultLayerIgnoresItself, expected.defaultLayerIgnoresItself) << when;
    EXPECT_EQ(actual.ballLayerIgnoresDefault, expected.ballLayerIgnoresDefault) << when;
}

// A game that changes every physics setting for itself: default-layer objects pass through each
// other, balls through everything on the default layer, gravity pulls sideways.
struct ChangingGameSettings {};
void BuildChangingGame(engine::Scene& scene, const ChangingGameSettings&) {
    engine::Physics2D::IgnoreLayerCollision(0, 0);
    engine::Physics2D::IgnoreLayerCollision(kBallLayer, 0);
    engine::Physics2D::SetGravity({3.0f, 0.0f});
    engine::Physics2D::SetQueriesHitTriggers(false);
    engine::Physics3D::SetGravity({0.0f, 0.0f, 5.0f});
    scene.CreateGameObject("Arena");
}

// A game with no settings of its own: a box dropped onto a floor, both on the default layer. It
// notes the settings its builder starts from.
struct DroppingGameSettings {
    PhysicsSnapshot* seenAtBuild = nullptr;
};
void BuildDroppingGame(engine::Scene& scene, const DroppingGameSettings& settings) {
    *settings.seenAtBuild = PhysicsSnapshot::Now();
    engine::GameObject& floor = scene.CreateGameObject("Floor");
    floor.AddComponent<engine::BoxCollider2D>().SetSize({20.0f, 1.0f});
    engine::GameObject& box = scene.CreateGameObject("Box");
    box.transform().SetPosition({0.0f, 2.0f, 0.0f});
    box.AddComponent<engine::Rigidbody2D>();
    box.AddComponent<engine::BoxCollider2D>().SetSize({1.0f, 1.0f});
}

class MiniGameScenePhysicsTest : public ::testing::Test {
protected:
    MiniGameScenePhysicsTest() {
        engine::Physics2D::ResetSettings();
        engine::Physics3D::ResetSettings();
    }
    ~MiniGameScenePhysicsTest() override {
        engine::Physics2D::ResetSettings();
        engine::Physics3D::ResetSettings();
    }

    void Load(const std::string& name, engine::LoadSceneMode mode) {
        engine::SceneLoadOperation load = engine.scenes().LoadSceneAsync(name, mode);
        engine.RunFrames(1);
        ASSERT_TRUE(load.isDone()) << name;
        ASSERT_TRUE(load.error().empty()) << load.error();
    }
    void Unload(const std::string& name) {
        engine.scenes().UnloadSceneAsync(name);
        engine.RunFrames(1);
    }

    engine::testing::TestEngine engine;
    PhysicsSnapshot seenByDroppingGame;
};

// A party match keeps its landing loaded and adds one game after the other; the collection and the
// game of the day load a game in place of the one before.
TEST_F(MiniGameScenePhysicsTest, EachGameStartsFromTheDefaultPhysicsSettingsWhateverTheGameBeforeChanged) {
    MiniGameSceneKit::Register("PhysicsChangingGame", &BuildChangingGame, ChangingGameSettings{});
    MiniGameSceneKit::Register("PhysicsDroppingGame", &BuildDroppingGame, DroppingGameSettings{&seenByDroppingGame});
    const struct {
        const char* flow;
        engine::LoadSceneMode mode;
        bool unloadBefore;
    } flows[] = {
        {"added beside the landing, the game before unloaded", engine::LoadSceneMode::Additive, true},
        {"loaded in place of the game before", engine::LoadSceneMode::Single, false},
    };
    for (const auto& flow : flows) {
        SCOPED_TRACE(flow.flow);
        engine.LoadScene([](engine::Scene& scene) { scene.CreateGameObject("Landing"); });
        Load("PhysicsChangingGame", flow.mode);
        // The changing game's own settings hold while it plays.
        ExpectSame(PhysicsSnapshot::Now(), {{3.0f, 0.0f}, {0.0f, 0.0f, 5.0f}, false, true, true}, "while the first game plays");
        if (flow.unloadBefore) Unload("PhysicsChangingGame");

        Load("PhysicsDroppingGame", flow.mode);
        ExpectSame(seenByDroppingGame, Defaults(), "when the next game builds");
        engine.RunFrames(90);
        engine::Rigidbody2D* box = engine::FindObjectOfType<engine::Rigidbody2D>();
        ASSERT_NE(box, nullptr);
        // Resting on the floor (top at y 0.5), not fallen through it nor drifted sideways.
        const glm::vec2 at = box->position();
        EXPECT_NEAR(at.y, 1.0f, 0.05f);
        EXPECT_NEAR(at.x, 0.0f, 0.05f);
        Unload("PhysicsDroppingGame");
    }
}

}  // namespace
}  // namespace Fizzmoor::Common
