/*
 * Extends the two-player fixture scene with a controller that plays it in three timed turns. The
 * base scene is built first, since its core and game-state channel are needed to wire the
 * controller. Two coloured fields are then added, and each turn lists the fields to light when it
 * starts and to put out when it ends.
 */
#include "gameruntime/core/FixtureTurnBasedScene.h"

#include "gameruntime/core/FixtureMiniGameScene.h"
#include "gameruntime/core/PartyGameCore.h"
#include "gameruntime/core/TurnBasedMinigameController.h"
#include "gameruntime/scores/PointsScore.h"
#include "engine/base/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/render/ShapeRenderer.h"

#include <string>

namespace Fizzmoor::Common {
namespace {

// Looks at root objects alone, not their children, and returns the first core found, or null if
// there is none.
PartyGameCore* FindCore(engine::Scene& scene) {
    for (engine::GameObject* root : scene.GetRootGameObjects()) {
        if (auto* core = root->GetComponent<PartyGameCore>()) return core;
    }
    return nullptr;
}

// A lit half (or the whole) of the play area in a player's colour, off until its turn.
engine::GameObject& Field(engine::Scene& scene, const std::string& name, float centreX, float width, glm::vec4 colour) {
    engine::GameObject& field = scene.CreateGameObject(name);
    // Shapes are placed by their centre: centres at -4.8 and 4.8 with a width of 9.6 cover -9.6 to
    // 0 and 0 to 9.6, meeting in the middle, and a height of 10.8 around 5.4 starts at 0.
    field.transform().SetPosition({centreX, 5.4f, 1.0f});
    auto& shape = field.AddComponent<engine::ShapeRenderer>();
    shape.size = {width, 10.8f};
    // A fixed alpha replaces the colour's own, so what lies behind shows through.
    shape.color = engine::Color(colour.r, colour.g, colour.b, 0.35f);
    shape.sortingOrder = -1;
    field.SetActive(false);
    return field;
}

}  // namespace

void FixtureTurnBasedScene::Register() {
    if (engine::SceneManager::IsRegistered(kSceneName)) return;
    engine::SceneManager::RegisterScene(kSceneName, &FixtureTurnBasedScene::Build);
}

void FixtureTurnBasedScene::Build(engine::Scene& scene) {
    FixtureMiniGameScene::Build(scene);
    PartyGameCore* core = FindCore(scene);
    if (!core) {
        engine::LogError("FixtureTurnBasedScene: the fixture scene has no PartyGameCore");
        return;
    }
    engine::GameObject& left = Field(scene, "PlayerOneTurn", -4.8f, 9.6f, PointsScore::kPlayer1Color);
    engine::GameObject& right = Field(scene, "PlayerTwoTurn", 4.8f, 9.6f, PointsScore::kPlayer2Color);

    engine::GameObject& object = scene.CreateGameObject("TurnBasedMinigameController");
    auto& controller = object.AddComponent<TurnBasedMinigameController>();
    controller.dummyVariableForInfobox = "Player one, player two, then both";
    // The same channel the core holds; a new one would carry none of its states.
    controller.gameStateChannel = core->gameStateChannel;
    controller.gameCore = core;
    controller.delayBeforeControllerStarts = kPauseSeconds;
    using Turn = TurnBasedMinigameController::TurnDefinition;
    // Builds one timed turn. The list must not be empty, as the first field's name is read for the
    // log.
    const auto turn = [](std::vector<engine::Ref<engine::GameObject>> fields) {
        Turn t;
        t.activatedObjects = fields;
        // The same fields as at the start, so a turn leaves none of its own lit for the next.
        t.deactivatedObjectsOnEnd = fields;
        t.turnEndTiming = Turn::TurnEndTiming::TimeBased;
        t.turnDuration = kTurnSeconds;
        t.pauseOnTurnEnded = kPauseSeconds;
        // Worked out now and copied into the handler, which runs long after the local list is
        // gone.
        const std::string names = fields.size() == 2 ? "both players" : fields[0]->name();
        t.onTurnStarted.push_back([names] { engine::LogInfo("FixtureTurnBasedScene: turn of " + names); });
        return t;
    };
    // A 1 second delay and three turns of 4 + 1 seconds come to 16, inside the fixture's 20 second
    // limit. Longer turns need that sum checked again.
    controller.turns = {turn({&left}), turn({&right}), turn({&left, &right})};
}

}  // namespace Fizzmoor::Common
