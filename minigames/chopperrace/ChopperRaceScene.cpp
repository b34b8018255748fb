/*
 * Builds the Chopper Race scene in code: the shared kit first, then the course, the rule with its
 * choppers, detectors and towers, and last the sky. The rule is the hub: it receives the kit's
 * core, session and pose followers, and shares one config object with both choppers. Player 0 gets
 * the left lane and player 1 the right, and the rule's lists are filled in that order because it
 * looks them up by player number. State changes start and end the clouds, and the kit's time-up
 * callback leads to the rule's end of game.
 */
#include "minigames/chopperrace/ChopperRaceScene.h"

#include "bodytracking/motion/CrazyMotionDetector.h"
#include "bodytracking/records/Pose.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/storage/AppPaths.h"
#include "engine/time/Time.h"
#include "foundation/localisation/LocalizedStringKey.h"
#include "minigames/chopperrace/ChopperBehavior.h"
#include "minigames/chopperrace/ChopperRaceGameRule.h"
#include "minigames/chopperrace/ForegroundObjectBehavior.h"
#include "minigames/chopperrace/SkyObjectScript.h"
#include "minigames/common/MiniGameSceneKit.h"
#include "minigames/common/SynthLoops.h"
#include "minigames/common/SynthTones.h"

#include <fmt/format.h>

#include <cmath>

namespace Fizzmoor::ChopperRace {
namespace {

using Fizzmoor::Common::GameState;
using Fizzmoor::Common::MiniGameScene;
using Fizzmoor::Common::MiniGameSceneKit;

// The position is local to the parent, so parts built with this move along with it.
engine::GameObject& Child(engine::GameObject& parent, const char* name, glm::vec2 at) {
    engine::GameObject& object = parent.scene()->CreateGameObject(name, &parent);
    object.transform().SetLocalPosition({at, 0.0f});
    return object;
}

// Adds a collider but draws nothing; whatever should be seen is added as a separate shape.
engine::GameObject& StaticBox(engine::GameObject& parent, const char* name, glm::vec2 centre, glm::vec2 size) {
    engine::GameObject& object = Child(parent, name, centre);
    object.AddComponent<engine::BoxCollider2D>().SetSize(size);
    return object;
}

// The rotor spins faster as the engine's pitch rises.
class RotorSpin : public engine::Component {
public:
    engine::Ref<engine::AudioSource> engineSound;
    engine::Ref<engine::ShapeRenderer> blade;
    float phase = 0.0f;
    void OnFrame() override {
        if (!blade) return;
        // Counted in turns per second: pitch 1 gives 6, and the rule's pitch range of 0.5 to 3
        // gives 3 to 18. A silent engine leaves the blade where it stopped.
        const float rate = engineSound && engineSound->isPlaying() ? 6.0f * engineSound->pitch() : 0.0f;
        phase += rate * engine::Time::deltaTime();
        // The changing width imitates a rotor seen from the side. It runs between 0.1 and 1.7, so
        // the blade never vanishes when the cosine is zero.
        blade->size.x = 1.6f * std::fabs(std::cos(phase * 6.2831853f)) + 0.1f;
    }
};

engine::Prefab Cloud() {
    return engine::Prefab{"Cloud", [](engine::GameObject& root) {
        auto& body = root.AddComponent<engine::Rigidbody2D>();
        // A kinematic body is not moved by gravity or pushed by collisions, so a cloud drifts only
        // as it is told to.
        body.SetBodyType(engine::RigidbodyType2D::Kinematic);
        const engine::Color white(1.0f, 1.0f, 1.0f, 0.35f);
        // About 20 units wide at scale 1; clouds are made at 0.05 to 0.15.
        MiniGameSceneKit::Circle(Child(root, "Puff1", {-6.0f, 0.0f}), 4.5f, white, 1);
        MiniGameSceneKit::Circle(Child(root, "Puff2", {0.0f, 2.0f}), 6.0f, white, 1);
        MiniGameSceneKit::Circle(Child(root, "Puff3", {6.0f, 0.0f}), 4.5f, white, 1);
        MiniGameSceneKit::Rectangle(Child(root, "Base", {0.0f, -1.5f}), {14.0f, 4.0f}, white, 1);
    }};
}

engine::Prefab HitBurst() {
    return engine::Prefab{"TowerHit", [](engine::GameObject& root) {
        // The burst does not play when it is created; it has to be started by whoever uses the
        // prefab.
        MiniGameSceneKit::AddParticleBurst(root, {.color = {1.0f, 0.85f, 0.2f, 1.0f},
                                                  .count = 20,
                                                  .speed = {1.5f, 3.5f},
                                                  .size = {0.1f, 0.2f},
                                                  .radius = 0.1f,
                                                  .duration = 0.4f,
                                                  .order = 30,
                                                  .playOnAwake = false});
    }};
}

engine::GameObject& Chopper(engine::Scene& scene, int player, const std::shared_ptr<ChopperRaceGameConfig>& config) {
    // Mirrors the chopper by lane: the window goes on the outer side and the tail on the side of
    // the middle wall, so both choppers face outwards.
    const float side = player == 0 ? -1.0f : 1.0f;
    engine::GameObject& root = scene.CreateGameObject(fmt::format("Chopper{}", player + 1));
    // Starts at the height that scores 0. The gravity scale is not set here; the rule sets it from
    // the config in OnStarted.
    root.transform().SetPosition({side * ChopperRaceScene::kLaneCentre, ChopperRaceGameRule::kCourseBottom, 0.0f});
    auto& body = root.AddComponent<engine::Rigidbody2D>();
    // With mass 1, an impulse equals the change in velocity it causes, so the lift values in the
    // config can be read as speeds once scaled by 5.4.
    body.SetMass(1.0f);
    body.SetAngularDrag(4.0f);
    root.AddComponent<engine::BoxCollider2D>().SetSize({1.4f, 0.7f});
    auto& sound = root.AddComponent<engine::AudioSource>();
    sound.SetPlayOnAwake(false);
    sound.SetVolume(0.35f);
    // Added after the body and the audio source, because ChopperBehavior looks both up in
    // OnCreated and does not search again.
    root.AddComponent<ChopperBehavior>().config = config;
    const engine::Color colour = MiniGameSceneKit::PlayerColor(player);
    MiniGameSceneKit::Rectangle(Child(root, "Tail", {-side * 0.9f, 0.1f}), {0.9f, 0.16f}, colour, 20);
    MiniGameSceneKit::Circle(Child(root, "TailRotor", {-side * 1.35f, 0.15f}), 0.16f, engine::Color::FromBytes(60, 60, 70), 21);
    MiniGameSceneKit::Circle(Child(root, "Cabin", {0.0f, 0.0f}), 0.42f, colour, 22).segments = 24;
    MiniGameSceneKit::Circle(Child(root, "Window", {side * 0.18f, 0.08f}), 0.2f, engine::Color::FromBytes(170, 220, 255), 23);
    MiniGameSceneKit::Rectangle(Child(root, "Mast", {0.0f, 0.45f}), {0.08f, 0.16f}, engine::Color::FromBytes(60, 60, 70), 21);
    MiniGameSceneKit::Rectangle(Child(root, "Skid", {0.0f, -0.38f}), {1.0f, 0.06f}, engine::Color::FromBytes(60, 60, 70), 21);
    auto& blade = MiniGameSceneKit::Rectangle(Child(root, "Rotor", {0.0f, 0.55f}), {1.6f, 0.07f}, engine::Color::FromBytes(40, 40, 50), 24);
    auto& spin = root.AddComponent<RotorSpin>();
    spin.engineSound = &sound;
    spin.blade = &blade;
    return root;
}

}  // namespace

std::string ChopperRaceScene::RecordingPath() {
    return Common::MiniGameSceneKit::BundledRecordingPath("two-players-hip-shaking.json");
}

void ChopperRaceScene::Register(ChopperRaceSceneSettings settings) {
    Common::MiniGameSceneKit::Register(kSceneName, &Build, std::move(settings));
}

void ChopperRaceScene::Build(engine::Scene& scene, const ChopperRaceSceneSettings& settings) {
    using namespace Fizzmoor::Common;
    // Seeded before anything is built, so random draws made while building repeat as well.
    if (settings.randomSeed) engine::Random::InitState(*settings.randomSeed);

    MiniGameSceneOptions options;
    options.gameId = GameId::ChopperRace;
    options.logName = "ChopperRace";
    options.input = settings.input;
    options.bundledRecording = RecordingPath();
    options.withSetupScreen = settings.withSetupScreen;
    options.shortRule = LocalizedStringKey::MINIGAME_SHORT_RULE_CHOPPER_RACE;
    // Has to come before the rest, which takes its core, session, detection, followers and camera
    // from the kit.
    const MiniGameScene kit = MiniGameSceneKit::Build(scene, options);

    auto config = std::make_shared<ChopperRaceGameConfig>();
    // Off by default in the config; this scene steers by head tilt, and the lift direction then
    // follows the chopper's lean too.
    config->enableHeadTilt = true;
    config->flySfx = SynthLoops::Engine();

    // The course: ground, lane walls, the finish line and height marks.
    engine::GameObject& course = scene.CreateGameObject("Course");
    const float top = ChopperRaceGameRule::kCourseTop;
    const float bottom = ChopperRaceGameRule::kCourseBottom;
    // The top of the ground lies 0.35 below the course bottom, which is half the chopper's
    // collider height. An upright chopper on the ground therefore has its centre at the course
    // bottom and scores 0.
    StaticBox(course, "Ground", {0.0f, bottom - 0.6f}, {20.0f, 0.5f});
    MiniGameSceneKit::Rectangle(Child(course, "Grass", {0.0f, bottom - 0.6f}), {19.2f, 0.5f}, engine::Color::FromBytes(70, 160, 60), 5);
    // Its underside is at 10.4, well above the finish line at 8.3, so the ceiling does not keep a
    // chopper from scoring 100.
    StaticBox(course, "Ceiling", {0.0f, 10.6f}, {20.0f, 0.4f});
    // The outer walls close off the sides, and the one at x 0 keeps the choppers in their own
    // lanes.
    for (float x : {-9.75f, 0.0f, 9.75f}) StaticBox(course, "Wall", {x, 5.4f}, {0.3f, 11.0f});
    MiniGameSceneKit::Rectangle(Child(course, "Middle", {0.0f, 5.4f}), {0.12f, 10.8f}, engine::Color::FromBytes(70, 80, 95), 4);
    for (int player = 0; player < 2; ++player) {
        const float side = player == 0 ? -1.0f : 1.0f;
        // The line marks the height for the chopper's centre, since the score is taken from its
        // position and not from its rotor.
        engine::GameObject& finish = Child(course, "Finish", {side * kLaneCentre, top});
        for (int i = 0; i < 16; ++i) {
            const engine::Color c = i % 2 == 0 ? engine::Color::White() : engine::Color::FromBytes(30, 30, 30);
            MiniGameSceneKit::Rectangle(Child(finish, "Check", {-4.5f + 0.6f * float(i), 0.0f}), {0.6f, 0.2f}, c.WithAlpha(0.85f), 6);
        }
        for (int mark = 0; mark <= 4; ++mark) {
            // The marks stand at 0, 25, 50, 75 and 100 points; the middle one is at y 4.987.
            const float y = bottom + (top - bottom) * float(mark) / 4.0f;
            MiniGameSceneKit::Rectangle(Child(course, "Mark", {side * 9.3f, y}), {0.5f, 0.06f}, engine::Color::White().WithAlpha(0.8f), 6);
        }
    }

    engine::GameObject& ruleObject = scene.CreateGameObject("ChopperRaceGameRule");
    auto& rule = ruleObject.AddComponent<ChopperRaceGameRule>();
    rule.config = config;
    rule.gameCore = kit.core;
    rule.sessionController = kit.session;
    for (int player = 0; player < 2; ++player) {
        const float side = player == 0 ? -1.0f : 1.0f;
        rule.choppers.emplace_back(Chopper(scene, player, config).GetComponent<ChopperBehavior>());
        auto& detector = scene.CreateGameObject(fmt::format("HipShake{}", player + 1), &ruleObject).AddComponent<Lumo::CrazyMotionDetector>();
        detector.cvDetectionManager = kit.detection;
        // Must match the detector's place in the rule's list, which the rule uses as the player
        // number when a result arrives.
        detector.playerIndex = player;
        detector.nodeConfigs = {{Lumo::Pose::kLeftHipNodeIndex, kHipReferenceInches, 2.0f},
                                {Lumo::Pose::kRightHipNodeIndex, kHipReferenceInches, 2.0f}};
        rule.crazyMotionDetectors.emplace_back(&detector);
        rule.poseFollowers.emplace_back(kit.followers[size_t(player)]);
        engine::GameObject& celebration = Child(course, "Celebration", {side * kLaneCentre, top + 1.0f});
        for (int i = 0; i < 8; ++i) {
            // Steps of an eighth of a turn, so the eight sparks close an ellipse 2.4 wide and 1.2
            // high.
            const float a = 0.785398f * float(i);
            MiniGameSceneKit::Circle(Child(celebration, "Spark", {1.2f * std::cos(a), 0.6f * std::sin(a)}), 0.18f,
                                     i % 2 == 0 ? engine::Color::FromBytes(255, 220, 40) : MiniGameSceneKit::PlayerColor(player), 26);
        }
        // Hidden until the rule switches it on for a score of 100.
        celebration.SetActive(false);
        rule.celebrationGOs.emplace_back(&celebration);
        // Towers at the lane sides, at different heights.
        for (int i = 0; i < 3; ++i) {
            // The towers alternate between the outer wall at 8.7 and the middle wall at 1.0, at
            // heights 3.2, 4.9 and 6.6.
            const float x = side * (i % 2 == 0 ? 8.7f : 1.0f);
            const float y = 3.2f + 1.7f * float(i);
            engine::GameObject& tower = Child(course, "Tower", {x, y});
            tower.AddComponent<engine::BoxCollider2D>().SetSize({1.0f, 0.9f});
            tower.AddComponent<engine::AudioSource>().SetPlayOnAwake(false);
            MiniGameSceneKit::Rectangle(tower, {1.0f, 0.9f}, engine::Color::FromBytes(150, 90, 60), 12);
            MiniGameSceneKit::Rectangle(Child(tower, "Light", {0.0f, 0.3f}), {0.3f, 0.2f}, engine::Color::FromBytes(255, 80, 60), 13);
            auto& obstacle = tower.AddComponent<ForegroundObjectBehavior>();
            obstacle.towerHitSfx = SynthTones::Hit();
            obstacle.hitEffect = HitBurst();
            obstacle.hitEffectScale = 1.0f;
        }
    }

    engine::GameObject& skyObject = scene.CreateGameObject("Sky");
    auto& sky = skyObject.AddComponent<SkyObjectScript>();
    sky.cloudObjectTemplate = Cloud();
    sky.mainCamera = kit.camera;
    // The callback holds a Ref and tests it before use, and the subscription is tied to the sky's
    // own destroy token, so it does not depend on the sky outliving the game core.
    kit.core->state.Subscribe([skyRef = engine::Ref<SkyObjectScript>(&sky)](const GameState& state) {
        if (!skyRef) return;
        if (state == GameState::Playing) skyRef->StartSpawningClouds();
        if (state == GameState::Ending) skyRef->EndGame();
    }).AddTo(sky.destroyCancellationToken());

    engine::Ref<ChopperRaceGameRule> ruleRef(&rule);
    kit.OnTimesUp([ruleRef] {
        // This only starts the ending: the rule waits half a second before it sets the final
        // scores and moves the state to Ending, which in turn ends the clouds.
        if (ruleRef) ruleRef->HandleTimesUp();
    });
}

}  // namespace Fizzmoor::ChopperRace
