/*
 * Builds the kitchen where gingerbread runners leave the stove by two doors and must be touched by
 * a player's hand before they reach the fire. Runners are made from a template by a spawner at
 * each door, and overlaps with a hand or the fire start a save or a burn on the runner's
 * behaviour. Its events, connected shortly after spawning, lead to one rule component that adds
 * points and plays sounds. The same rule follows the game state: it switches the stove on when
 * play starts and stops the spawning at the end. Tags and player labels are what tell floor,
 * walls, fire and hands apart.
 */
#include "minigames/poopoutthefire/PoopOutTheFireScene.h"

#include "buildingblocks/followers/PoseFollower.h"
#include "buildingblocks/spawning/SpawnManager.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/storage/AppPaths.h"
#include "engine/time/Time.h"
#include "gameruntime/definitions/CustomLabel.h"
#include "gameruntime/scores/PointsScore.h"
#include "minigames/common/MiniGameSceneKit.h"
#include "minigames/common/ParticleDots.h"
#include "minigames/common/SpawnerController.h"
#include "minigames/common/SynthTones.h"
#include "minigames/poopoutthefire/GingerbreadManBehaviour.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace Fizzmoor::PoopOutTheFire {
namespace {

using Fizzmoor::Common::CustomLabel;
using Fizzmoor::Common::GameState;
using Fizzmoor::Common::MiniGameSceneKit;
using Fizzmoor::Common::SynthTones;

// Build puts this tag on the fire and RunnerWiring looks for it; both must use the same one.
constexpr const char* kFireTag = "Fire";
// Used for both the trigger and the drawn circle, so players see exactly how far a hand reaches.
constexpr float kHandRadius = 0.45f;

engine::GameObject& Child(engine::GameObject& parent, const char* name, glm::vec2 at) {
    engine::GameObject& child = parent.scene()->CreateGameObject(name, &parent);
    child.transform().SetLocalPosition({at, 0.0f});
    return child;
}

// Adds a looping fire effect as wide as the given width to the object.
engine::ParticleSystem& Flames(engine::GameObject& object, float width) {
    auto& flames = object.AddComponent<engine::ParticleSystem>();
    flames.main.loop = true;
    flames.main.startLifetime = engine::ParticleRange(0.4f, 0.8f);
    flames.main.startSpeed = engine::ParticleRange(1.0f, 2.2f);
    flames.main.startSize = engine::ParticleRange(0.15f, 0.35f);
    flames.main.startColor = engine::Color::FromBytes(255, 140, 30).ToVec4();
    // Negative gravity lets the particles drift upwards.
    flames.main.gravityModifier = -0.1f;
    flames.main.simulationSpace = engine::ParticleSystemSimulationSpace::World;
    flames.main.playOnAwake = true;
    flames.emission.rateOverTime = 40.0f;
    // A cone turned to point up, from a disc as wide as the fire.
    flames.shape.shapeType = engine::ParticleSystemShapeType::Cone;
    // The radius is half the width, so the flames cover the whole width and not twice as much.
    flames.shape.radius = 0.5f * width;
    flames.shape.angle = 10.0f;
    flames.shape.rotation = {-90.0f, 0.0f, 0.0f};
    // Order 8 lies between the fire's rectangle at 5 and the runners at 21 to 23, so runners stay
    // visible in front of the flames.
    object.AddComponent<Fizzmoor::Common::ParticleDots>().sortingOrder = 8;
    return flames;
}

// The trigger names are the ones the behaviour hashes, and the state names are the ones
// RunnerWiring compares each frame. A name changed on one side alone would leave the runner
// without its hop or its charred colour. A runner starts in the running state.
std::shared_ptr<engine::AnimatorController> RunnerAnimations() {
    using engine::AnimatorCondition;
    return engine::AnimatorController::Create(
        "Gingerbread",
        {{GingerbreadManBehaviour::kDie, engine::AnimatorControllerParameterType::Trigger},
         {GingerbreadManBehaviour::kSaved, engine::AnimatorControllerParameterType::Trigger},
         {GingerbreadManBehaviour::kWalk, engine::AnimatorControllerParameterType::Trigger}},
        {{"Run", 0.5f, 30.0f, true, {}}, {"Saved", 1.0f, 30.0f, false, {}}, {"Walk", 1.0f, 30.0f, true, {}},
         {"Die", 2.0f, 30.0f, false, {}}},
        {{"Run", "Run"}, {"Saved", "Saved"}, {"Walk", "Walk"}, {"Die", "Die"}},
        {{"", "Die", {{AnimatorCondition::Mode::If, GingerbreadManBehaviour::kDie, 0.0f}}},
         {"", "Saved", {{AnimatorCondition::Mode::If, GingerbreadManBehaviour::kSaved, 0.0f}}},
         {"", "Walk", {{AnimatorCondition::Mode::If, GingerbreadManBehaviour::kWalk, 0.0f}}}},
        "Run");
}

// The scene's wiring of one runner: a player's hand saves it, the fire burns it; its picture
// legs along while it runs, jumps for joy when saved and chars when burning.
class RunnerWiring : public engine::Component {
public:
    engine::Ref<GingerbreadManBehaviour> runner;
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::GameObject> picture;
    engine::Ref<engine::ShapeRenderer> body;

    // A saved runner ignores everything, the fire included. The fire is told by its tag and hands
    // by their player label; whatever has neither is ignored.
    void OnOverlapBegan2D(engine::Collider2D& other) override {
        GingerbreadManBehaviour* r = runner.get();
        if (!r || r->isSaved) return;
        engine::GameObject& object = other.gameObject();
        if (object.CompareTag(kFireTag)) {
            r->BurntIntoAshes();
            return;
        }
        const auto* label = object.GetComponent<CustomLabel>();
        if (!label) return;
        // The player is stored before SavedLife is called, because the save reads it at once to
        // choose the event to raise.
        if (label->HasLabel(CustomLabel::Key::Player1)) r->SetHitByPlayerOne();
        else if (label->HasLabel(CustomLabel::Key::Player2)) r->SetHitByPlayerTwo();
        else return;
        r->SavedLife();
    }

    void OnFrame() override {
        // The animator and the picture are both needed. The body is optional and checked
        // separately below.
        if (!animator || !picture) return;
        const engine::AnimatorStateInfo state = animator->GetCurrentAnimatorStateInfo();
        // The hop depends on the engine's clock and not on the runner's age, so runners in the
        // same state bob in step.
        const float t = static_cast<float>(engine::Time::time());
        float hop = 0.0f;
        // The absolute value turns the sine into a row of bounces that stay at or above zero.
        // Running gives small ones of 0.06, about four a second.
        if (state.IsName("Run") || state.IsName("Walk")) hop = 0.06f * std::abs(std::sin(12.0f * t));
        // A saved runner jumps higher and slower: up to 0.4, about two jumps a second.
        if (state.IsName("Saved")) hop = 0.4f * std::abs(std::sin(6.0f * t));
        // Only the picture moves. The root with its body and collider stays put, so hopping
        // doesn't disturb the contacts.
        picture->transform().SetLocalPosition({0.0f, hop, 0.0f});
        if (body) {
            // The body wired here is the torso, so the head and legs keep their dough colour while
            // it chars.
            body->color = state.IsName("Die") ? engine::Color::FromBytes(50, 35, 30) : engine::Color::FromBytes(196, 120, 60);
        }
    }
};

engine::Prefab RunnerTemplate(int direction) {
    // The direction is captured by value, as the callback can run long after this function has
    // returned.
    return engine::Prefab{direction < 0 ? "GingerbreadLeft" : "GingerbreadRight", [direction](engine::GameObject& root) {
        auto& body = root.AddComponent<engine::Rigidbody2D>();
        // Keeps the runner upright when it bumps into a wall or lands.
        body.SetFreezeRotation(true);
        auto& box = root.AddComponent<engine::BoxCollider2D>();
        box.SetSize({0.6f, 0.9f});
        auto& animator = root.AddComponent<engine::Animator>();
        animator.SetController(RunnerAnimations());
        auto& runner = root.AddComponent<GingerbreadManBehaviour>();
        // Wired by hand, so the behaviour's own lookup has nothing left to fill in.
        runner.boxCollider = &box;
        runner.rigidbody2d = &body;
        runner.animator = &animator;
        runner.initialDirection = direction;
        // Turning round later just flips the sign of the x scale, so a runner that starts to the
        // left must start mirrored to match its direction.
        if (direction < 0) root.transform().SetLocalScale({-1.0f, 1.0f, 1.0f});
        engine::GameObject& picture = Child(root, "Picture", {0.0f, 0.0f});
        const engine::Color dough = engine::Color::FromBytes(196, 120, 60);
        auto& torso = MiniGameSceneKit::Circle(Child(picture, "Torso", {0.0f, -0.12f}), 0.28f, dough, 22);
        MiniGameSceneKit::Circle(Child(picture, "Head", {0.0f, 0.3f}), 0.2f, dough, 22);
        for (float side : {-1.0f, 1.0f}) {
            MiniGameSceneKit::Rectangle(Child(picture, "Leg", {0.13f * side, -0.37f}), {0.12f, 0.2f}, dough, 21);
            // The eyes sit at x = -0.02 and 0.12, shifted to the right so that the face looks
            // ahead. The mirrored scale turns them to the left along with the rest.
            MiniGameSceneKit::Circle(Child(picture, "Eye", {0.07f * side + 0.05f, 0.33f}), 0.035f, engine::Color::FromBytes(30, 20, 10), 23);
        }
        for (float y : {-0.02f, -0.2f}) {
            MiniGameSceneKit::Circle(Child(picture, "Button", {0.0f, y}), 0.04f, engine::Color::FromBytes(250, 250, 250), 23);
        }
        // Added to the root, the object that has the collider, so that it receives the overlaps.
        auto& wiring = root.AddComponent<RunnerWiring>();
        wiring.runner = &runner;
        wiring.animator = &animator;
        wiring.picture = &picture;
        wiring.body = &torso;
    }};
}

// A player's hand near the floor: a trigger circle that chases the wrist.
class HandFollow : public engine::Component {
public:
    engine::Ref<engine::GameObject> wrist;
    engine::Ref<engine::Rigidbody2D> body;

    // Runs in the physics step because it moves a physics body. When the wrist is missing or
    // hidden, the hand stays where it was last seen.
    void OnPhysicsStep() override {
        if (!wrist || !body || !wrist->activeInHierarchy()) return;
        const glm::vec3 p = wrist->transform().position();
        // A position that isn't finite is skipped, so bad tracking data doesn't get into the
        // physics body.
        if (std::isfinite(p.x) && std::isfinite(p.y)) body->MovePosition({p.x, p.y});
    }
};

// Points for saves, the stove lit from the start of play and put out at the end.
class RescueRule : public engine::Component {
public:
    engine::Ref<Fizzmoor::Common::PartyGameCore> gameCore;
    engine::Ref<Fizzmoor::Common::BazaarPartyGameSessionController> sessionController;
    engine::Ref<Fizzmoor::Common::SpawnerController> stove;
    // Indexed by player, and filled in OnStarted. Saved dereferences them, so it must not be
    // called earlier.
    std::array<std::shared_ptr<Fizzmoor::Common::PointsScore>, 2> scores;
    std::shared_ptr<engine::AudioClip> saveSound = SynthTones::Win();
    std::shared_ptr<engine::AudioClip> burnSound = SynthTones::Break();

    void OnStarted() override {
        for (int i = 0; i < 2; ++i) {
            scores[i] = std::make_shared<Fizzmoor::Common::PointsScore>(i, true);
            // The controller may be missing. The score object exists all the same, so Saved can
            // count without a display.
            if (auto* controller = sessionController ? sessionController->GetScoreController(i) : nullptr) {
                controller->SetScore(scores[i], true);
            }
        }
        // Without a core there are no states to follow, so the stove would stay off; the log entry
        // names the object to look at.
        if (!gameCore) {
            engine::LogError(fmt::format("RescueRule: no game core on {}", gameObject().GetSceneObjectPath()));
            return;
        }
        // The callback captures this, so the subscription is bound to the component's destruction
        // token and doesn't outlive it.
        gameCore->state.Subscribe([this](const GameState& state) {
            // Build leaves the stove inactive, and activating it here is what sets it going. The
            // check avoids doing so again if the state comes round once more.
            if (state == GameState::Playing && stove && !stove->gameObject().activeSelf()) stove->gameObject().SetActive(true);
            if (state == GameState::Ending && stove) stove->StopSpawning();
        }).AddTo(destroyCancellationToken());
    }

    // Counts only while the game is counting down or playing. A save outside those states still
    // makes the runner cheer and walk off, but gives no point and no sound.
    void Saved(int player, glm::vec3 at) {
        if (!gameCore) return;
        const GameState state = gameCore->state.Value();
        if (state != GameState::Playing && state != GameState::CountingDown) return;
        // Change and total must be set together before the update: a fourth save sets the delta to
        // 1 and the total to 4.
        scores[player]->mLastDelta = 1;
        scores[player]->mValue += 1;
        if (auto* controller = sessionController ? sessionController->GetScoreController(player) : nullptr) {
            // The position passed on lies one unit above the runner.
            controller->UpdateScore(scores[player], glm::vec2(at.x, at.y + 1.0f));
        }
        engine::AudioSource::PlayClipAtPoint(saveSound, {at.x, at.y, -10.0f}, 0.6f);
    }

    // A burnt runner costs no points. Unlike a save, its sound doesn't depend on the game state.
    void Burnt(glm::vec3 at) { engine::AudioSource::PlayClipAtPoint(burnSound, {at.x, at.y, -10.0f}, 0.5f); }
};

// Hands every runner a door spawner makes to the rule's points.
class DoorWiring : public engine::Component {
public:
    engine::Ref<Fizzmoor::Common::SpawnManager> door;
    engine::Ref<RescueRule> rule;
    size_t wired = 0;

    // The spawner's list is looked through each frame, and runners not seen before are connected
    // to the rule.
    void OnFrame() override {
        if (!door) return;
        for (const engine::Ref<engine::GameObject>& made : door->spawnedObjects) {
            engine::GameObject* object = made.get();
            // Entries whose object has been destroyed are skipped, and so are those already
            // marked.
            if (!object || object->GetComponent<DoorWired>()) continue;
            // The mark keeps the handlers from being added again in the next frame, which would
            // make one save count several times. It is set before the runner is looked up, so an
            // object without one isn't examined again either.
            object->AddComponent<DoorWired>();
            auto* runner = object->GetComponent<GingerbreadManBehaviour>();
            if (!runner) continue;
            // The handlers hold references they can test, and nothing of this component. They do
            // nothing if the rule or the runner is gone, and they don't need the door to exist.
            const engine::Ref<engine::GameObject> self(object);
            const engine::Ref<RescueRule> r = rule;
            runner->savedByPlayerOne.Add([r, self] {
                if (r && self) r->Saved(0, self->transform().position());
            });
            runner->savedByPlayerTwo.Add([r, self] {
                if (r && self) r->Saved(1, self->transform().position());
            });
            runner->burntIntoAshes.Add([r, self] {
                if (r && self) r->Burnt(self->transform().position());
            });
        }
    }

private:
    // An empty component that serves as the mark on objects already dealt with.
    class DoorWired : public engine::Component {};
};

}  // namespace

std::string PoopOutTheFireScene::RecordingPath() {
    return Common::MiniGameSceneKit::BundledRecordingPath("two-players-saving-gingerbread.json");
}

void PoopOutTheFireScene::Register(PoopOutTheFireSceneSettings settings) {
    Common::MiniGameSceneKit::Register(kSceneName, &Build, std::move(settings));
}

// The shared kit comes first, since it provides the core, the session and the pose followers. The
// rule is created before the stove and the doors because both are connected to it.
void PoopOutTheFireScene::Build(engine::Scene& scene, const PoopOutTheFireSceneSettings& settings) {
    using namespace Fizzmoor::Common;
    // Seeded before anything is built, so the runners' random speeds are drawn after it.
    if (settings.randomSeed) engine::Random::InitState(*settings.randomSeed);

    MiniGameSceneOptions options;
    options.gameId = GameId::PoopOutTheFire;
    options.logName = "PoopOutTheFire";
    options.input = settings.input;
    options.bundledRecording = RecordingPath();
    options.withSetupScreen = settings.withSetupScreen;
    options.shortRule = LocalizedStringKey::MINIGAME_SHORT_RULE_POOP_OUT_THE_FIRE;
    const MiniGameScene kit = MiniGameSceneKit::Build(scene, options);

    // The kitchen floor, the walls the runners turn at, and the fire under the stove.
    engine::GameObject& floor = scene.CreateGameObject("Floor");
    floor.SetTag(GingerbreadManBehaviour::kGroundTag);
    // The box is 1 high and its centre lies half a unit down, so its top is exactly at kFloorY.
    floor.transform().SetPosition({0.0f, kFloorY - 0.5f, 0.0f});
    // Reaches kWallX + 1 to each side, past the outer faces of the walls at kWallX + 0.5, so there
    // is no gap in the corners.
    floor.AddComponent<engine::BoxCollider2D>().SetSize({2.0f * kWallX + 2.0f, 1.0f});
    MiniGameSceneKit::Rectangle(floor, {2.0f * kWallX + 2.0f, 1.0f}, engine::Color::FromBytes(120, 80, 50), 2);
    for (float side : {-1.0f, 1.0f}) {
        engine::GameObject& wall = scene.CreateGameObject(side < 0 ? "LeftWall" : "RightWall");
        wall.SetTag(GingerbreadManBehaviour::kWallTag);
        // The wall is 0.5 thick, so a centre 0.25 further out puts its inner face at kWallX. Being
        // 4 high and centred 2 above the floor, it stands right on it.
        wall.transform().SetPosition({side * (kWallX + 0.25f), kFloorY + 2.0f, 0.0f});
        wall.AddComponent<engine::BoxCollider2D>().SetSize({0.5f, 4.0f});
        MiniGameSceneKit::Rectangle(wall, {0.5f, 4.0f}, engine::Color::FromBytes(150, 110, 80), 2);
    }
    engine::GameObject& fire = scene.CreateGameObject("Fire");
    fire.SetTag(kFireTag);
    // Half of its height of 1.2 above the floor, so the fire area begins at floor level and
    // runners can't pass below it.
    fire.transform().SetPosition({0.0f, kFloorY + 0.6f, 0.0f});
    auto& fireArea = fire.AddComponent<engine::BoxCollider2D>();
    fireArea.SetSize({2.0f * kFireHalfWidth, 1.2f});
    // A trigger lets the runners run into the fire and reports an overlap; a solid box would stop
    // them at its edge.
    fireArea.SetIsTrigger(true);
    MiniGameSceneKit::Rectangle(fire, {2.0f * kFireHalfWidth, 1.2f}, engine::Color::FromBytes(230, 70, 20).WithAlpha(0.55f), 5);
    // Given the full width of the fire area, so the flames show where a runner burns.
    Flames(Child(fire, "Flames", {0.0f, -0.4f}), 2.0f * kFireHalfWidth);

    engine::GameObject& ruleObject = scene.CreateGameObject("RescueRule");
    auto& rule = ruleObject.AddComponent<RescueRule>();
    rule.gameCore = kit.core;
    rule.sessionController = kit.session;

    // The stove: dark iron with a door each side; lit from the start of play.
    engine::GameObject& stoveArt = scene.CreateGameObject("StoveArt");
    stoveArt.transform().SetPosition({0.0f, 7.2f, 0.0f});
    MiniGameSceneKit::Rectangle(stoveArt, {4.6f, 2.6f}, engine::Color::FromBytes(60, 55, 60), 4);
    MiniGameSceneKit::Rectangle(Child(stoveArt, "Chimney", {1.4f, 1.9f}), {0.6f, 1.3f}, engine::Color::FromBytes(50, 45, 50), 3);
    MiniGameSceneKit::Rectangle(Child(stoveArt, "Glow", {0.0f, 0.0f}), {1.2f, 1.2f}, engine::Color::FromBytes(255, 120, 30), 5);
    engine::GameObject& stoveObject = scene.CreateGameObject("Stove");
    // Switched off before its components are added, so the spawner doesn't start while the scene
    // is being built. RescueRule switches it on when play begins.
    stoveObject.SetActive(false);
    auto& stoveAnimator = stoveObject.AddComponent<engine::Animator>();
    {
        using engine::AnimatorCondition;
        // Each door trigger leads to its open state, which falls back to the shut one by itself,
        // so the spawner has no closing to do.
        stoveAnimator.SetController(engine::AnimatorController::Create(
            "Stove",
            {{SpawnerController::kOpenDoorLeft, engine::AnimatorControllerParameterType::Trigger},
             {SpawnerController::kOpenDoorRight, engine::AnimatorControllerParameterType::Trigger}},
            {{"Shut", 1.0f, 30.0f, true, {}}, {"Open", 0.5f, 30.0f, false, {}}},
            {{"Shut", "Shut"}, {"OpenLeft", "Open"}, {"OpenRight", "Open"}},
            {{"", "OpenLeft", {{AnimatorCondition::Mode::If, SpawnerController::kOpenDoorLeft, 0.0f}}, false, 1.0f, true},
             {"", "OpenRight", {{AnimatorCondition::Mode::If, SpawnerController::kOpenDoorRight, 0.0f}}, false, 1.0f, true},
             {"OpenLeft", "Shut", {}, true, 1.0f},
             {"OpenRight", "Shut", {}, true, 1.0f}},
            "Shut"));
    }
    auto& stove = stoveObject.AddComponent<SpawnerController>();
    stove.initialSpawnDelay = 3.0f;
    stove.spawnInterval = kSpawnInterval;
    stove.stoveAnimator = &stoveAnimator;
    // The rule was created before the stove and gets its reference here, before its own start
    // needs it.
    rule.stove = &stove;
    for (int door = 0; door < 2; ++door) {
        const float side = door == 0 ? -1.0f : 1.0f;
        engine::GameObject& doorObject = scene.CreateGameObject(door == 0 ? "LeftDoor" : "RightDoor");
        // The stove's picture is 4.6 wide and ends at 2.3. A runner 0.6 wide centred at 2.6 begins
        // exactly there, so it appears beside the stove and not inside it.
        doorObject.transform().SetPosition({side * 2.6f, 6.6f, 0.0f});
        // Part of the stove's picture and purely decoration; the runners come from the separate
        // door object.
        MiniGameSceneKit::Rectangle(Child(stoveArt, "Door", {side * 1.7f, -0.5f}), {0.9f, 1.3f}, engine::Color::FromBytes(35, 30, 35), 5);
        auto& spawner = doorObject.AddComponent<SpawnManager>();
        spawner.spawnPositions = {&Child(doorObject, "Out", {0.0f, 0.0f})};
        SpawnObjectConfig runner;
        // The left door makes runners that head left and the right door ones that head right, so
        // they first run away from the middle, where the fire is.
        runner.spawnObject = RunnerTemplate(door == 0 ? -1 : 1);
        spawner.spawnObjectConfigs = {runner};
        spawner.destroySpawnedObjectsOnDestroy = true;
        stove.spawners.emplace_back(&spawner);
        // One wiring per door, each watching its own spawner, but both report to the same rule.
        auto& wiring = doorObject.AddComponent<DoorWiring>();
        wiring.door = &spawner;
        wiring.rule = &rule;
    }

    // Each player's hands: trigger circles on the wrists, labelled with the player.
    for (int player = 0; player < 2; ++player) {
        PoseFollower& follower = *kit.followers[static_cast<size_t>(player)];
        for (CustomLabel::Key wrist : {CustomLabel::Key::LeftWrist, CustomLabel::Key::RightWrist}) {
            engine::GameObject& hand = scene.CreateGameObject(fmt::format("Hand{}", player + 1));
            auto& body = hand.AddComponent<engine::Rigidbody2D>();
            // Kinematic, since HandFollow puts the body in place and gravity must not pull it
            // down.
            body.SetBodyType(engine::RigidbodyType2D::Kinematic);
            auto& circle = hand.AddComponent<engine::CircleCollider2D>();
            circle.SetRadius(kHandRadius);
            // Touching a runner must only be reported. A solid circle would push it about.
            circle.SetIsTrigger(true);
            // RunnerWiring reads this label to decide which player gets the point. Both hands of a
            // player carry the same one.
            hand.AddComponent<CustomLabel>().labels = {player == 0 ? CustomLabel::Key::Player1 : CustomLabel::Key::Player2};
            MiniGameSceneKit::Circle(hand, kHandRadius, MiniGameSceneKit::PlayerColor(player).WithAlpha(0.45f), 18);
            auto& follow = hand.AddComponent<HandFollow>();
            // The wrist node may be missing; HandFollow then leaves this hand where it is.
            follow.wrist = follower.GetPoseNodeObject(wrist);
            follow.body = &body;
        }
    }
}

}  // namespace Fizzmoor::PoopOutTheFire
