/*
 * Builds the whole rocket scene in code: walls, cannons, health bars, spawners, the rule and the
 * prefab from which rockets are made. Build takes the common parts from the scene kit, then
 * creates one config and shares it among the rule, both spawners and both cannons, so the
 * countdown and the difficulty ramps use the same game length. The helpers return references to
 * what they create, and Build stores them in the components that need them. Tags and collider
 * kinds set here decide which physics callbacks of the rocket fire.
 */
#include "minigames/vovivovivovize/RocketWranglerScene.h"

#include "buildingblocks/followers/PoseFollower.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/storage/AppPaths.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "foundation/localisation/LocalizedStringKey.h"
#include "gameruntime/core/PartyGameCore.h"
#include "gameruntime/scores/HealthBarController.h"
#include "minigames/common/MiniGameSceneKit.h"
#include "minigames/common/ParticleDots.h"
#include "minigames/common/SynthTones.h"
#include "minigames/vovivovivovize/CannonBehaviour.h"
#include "minigames/vovivovivovize/RocketAttacker.h"
#include "minigames/vovivovivovize/RocketAttackerSpawnManager.h"
#include "minigames/vovivovivovize/RocketTargetPoseNodeFollower.h"
#include "minigames/vovivovivovize/RocketWranglerGameRule.h"

#include <fmt/format.h>

#include <glm/gtc/quaternion.hpp>

namespace Fizzmoor::RocketWrangler {
namespace {

using Fizzmoor::Common::MiniGameScene;
using Fizzmoor::Common::MiniGameSceneKit;
using Fizzmoor::Common::SynthTones;

// Rockets: light and damped, so a push sends them a few units and a homing step about two.
constexpr float kRocketMass = 0.1f;
// At the start of play a homing impulse of 0.35 on mass 0.1 gives 3.5 units per second. Taking the
// drag as exponential decay, the rocket covers about 1.8 units in the next second; with the top
// impulse of 0.5 it is about 2.6.
constexpr float kRocketDrag = 1.5f;

// The position is relative to the parent, so a part hung on a turned parent, such as the barrel,
// turns with it.
engine::GameObject& Child(engine::Scene& scene, engine::GameObject& parent, const char* name, glm::vec2 at) {
    engine::GameObject& object = scene.CreateGameObject(name, &parent);
    object.transform().SetLocalPosition({at, 0.0f});
    return object;
}

// One helper for two kinds of effect: a rate above zero gives a looping stream, and a burst with
// rate zero gives a single puff. Lifetime, speed and size are upper ends; each range starts at
// half of the value, or at 0.3 of it for the speed.
engine::ParticleSystem& Particles(engine::GameObject& object, int burst, float rate, float speed, float size,
                                  glm::vec4 colour, float lifetime) {
    auto& particles = object.AddComponent<engine::ParticleSystem>();
    particles.main.duration = 0.5f;
    particles.main.loop = rate > 0.0f;
    particles.main.startLifetime = engine::ParticleRange(0.5f * lifetime, lifetime);
    particles.main.startSpeed = engine::ParticleRange(0.3f * speed, speed);
    particles.main.startSize = engine::ParticleRange(0.5f * size, size);
    particles.main.startColor = colour;
    particles.main.gravityModifier = 0.0f;
    // Particles stay where they were emitted, so the flame trails behind a moving rocket instead
    // of travelling with it.
    particles.main.simulationSpace = engine::ParticleSystemSimulationSpace::World;
    // The effects wait for a Play call: the trail from the Live transition, the explosion from
    // Explode.
    particles.main.playOnAwake = false;
    particles.emission.rateOverTime = rate;
    if (burst > 0) particles.emission.bursts = {engine::ParticleBurst{0.0f, burst, 1, 0.01f}};
    particles.shape.shapeType = engine::ParticleSystemShapeType::Circle;
    particles.shape.radius = 0.1f;
    object.AddComponent<Fizzmoor::Common::ParticleDots>().sortingOrder = 9;
    return particles;
}

// A red and white rocket pointing along +x, with fins, a flame trail and a burst when it explodes.
engine::Prefab RocketTemplate() {
    return engine::Prefab{"Rocket", [](engine::GameObject& root) {
        engine::Scene& scene = *root.scene();
        root.SetTag(RocketAttacker::kMissileTag);
        auto& body = root.AddComponent<engine::Rigidbody2D>();
        body.SetMass(kRocketMass);
        // No gravity while the rocket homes; the Expired transition raises the scale to 1 to let
        // it fall.
        body.SetGravityScale(0.0f);
        body.SetDrag(kRocketDrag);
        body.SetAngularDrag(3.0f);
        // The rocket's one collider, smaller than its picture: the body alone reaches 0.35 from
        // the centre, so the nose can cross an edge before a contact begins.
        root.AddComponent<engine::CircleCollider2D>().SetRadius(0.25f);
        auto& rocket = root.AddComponent<RocketAttacker>();
        engine::GameObject& sprite = Child(scene, root, "Sprite", {0.0f, 0.0f});
        MiniGameSceneKit::Rectangle(Child(scene, sprite, "Body", {0.0f, 0.0f}), {0.7f, 0.26f},
                                    engine::Color::FromBytes(240, 240, 240), 12);
        auto& nose = Child(scene, sprite, "Nose", {0.35f, 0.0f}).AddComponent<engine::ShapeRenderer>();
        nose.shape = engine::ShapeKind::Polygon;
        // The base sits on the front end of the body at x = 0.35 and matches its half height of
        // 0.13; the tip lies at 0.35 + 0.22 = 0.57.
        nose.points = {{0.0f, -0.13f}, {0.0f, 0.13f}, {0.22f, 0.0f}};
        nose.color = engine::Color::FromBytes(220, 40, 40);
        nose.sortingOrder = 13;
        for (float side : {-1.0f, 1.0f}) {
            auto& fin = Child(scene, sprite, side < 0 ? "FinLow" : "FinHigh", {-0.3f, 0.0f}).AddComponent<engine::ShapeRenderer>();
            fin.shape = engine::ShapeKind::Polygon;
            // The sign of side mirrors one shape into the upper and the lower fin. The inner edge
            // at 0.12 lies just inside the body's 0.13, so no gap shows.
            fin.points = {{0.0f, side * 0.12f}, {0.2f, side * 0.12f}, {-0.05f, side * 0.3f}};
            fin.color = engine::Color::FromBytes(220, 40, 40);
            fin.sortingOrder = 13;
        }
        MiniGameSceneKit::Rectangle(Child(scene, sprite, "Band", {0.05f, 0.0f}), {0.08f, 0.26f},
                                    engine::Color::FromBytes(220, 40, 40), 13);
        // OnStarted hides the rocket through this reference, and Explode hides it again. All
        // visible parts hang under this one object, so a single switch covers them.
        rocket.rocketSprite = &sprite;
        engine::GameObject& bottom = Child(scene, root, "Bottom", {-0.4f, 0.0f});
        rocket.bottomOfMissile = &bottom;
        // Starts just behind the body's rear end at -0.35. At 40 particles a second, each living
        // 0.35 s at most, about 14 are alive at once.
        rocket.trailsParticleSystem = &Particles(Child(scene, root, "Trail", {-0.4f, 0.0f}), 0, 40.0f, 0.6f, 0.14f,
                                                 {1.0f, 0.6f, 0.1f, 0.9f}, 0.35f);
        // A child of the root and not of the sprite, because Explode hides the sprite at the
        // moment this effect starts. Particles last 0.6 s at most, which fits into the 0.75 s
        // before the rocket is destroyed.
        rocket.explosionEffect = &Particles(Child(scene, root, "Explosion", {0.0f, 0.0f}), 36, 0.0f, 5.0f, 0.3f,
                                            {1.0f, 0.45f, 0.1f, 1.0f}, 0.6f);
        // The marker has its own template and is not a child of the rocket, so it can follow the
        // body point while the rocket flies elsewhere. SetConfig creates it.
        rocket.nodeFollowingBehaviour = engine::Prefab{"RocketTarget", [](engine::GameObject& marker) {
            marker.SetTag(RocketTargetPoseNodeFollower::kTag);
            // Kinematic, so collisions and gravity do not move it; it goes where the follower's
            // velocity takes it.
            marker.AddComponent<engine::Rigidbody2D>().SetBodyType(engine::RigidbodyType2D::Kinematic);
            auto& trigger = marker.AddComponent<engine::CircleCollider2D>();
            // Together with the rocket's radius of 0.25, an overlap begins when the two centres
            // are 0.6 units apart.
            trigger.SetRadius(0.35f);
            // A trigger reports an overlap without pushing the rocket away, and the overlap
            // callback is where the rocket checks for a hit.
            trigger.SetIsTrigger(true);
            marker.AddComponent<RocketTargetPoseNodeFollower>();
            // A red ring with a dot: the body point the rocket is after.
            auto& ring = MiniGameSceneKit::Circle(marker, 0.42f, engine::Color::FromBytes(235, 40, 40, 200), 8);
            ring.segments = 24;
            MiniGameSceneKit::Circle(Child(*marker.scene(), marker, "Inner", {0.0f, 0.0f}), 0.3f,
                                     engine::Color::FromBytes(255, 255, 255, 120), 8);
            MiniGameSceneKit::Circle(Child(*marker.scene(), marker, "Dot", {0.0f, 0.0f}), 0.1f,
                                     engine::Color::FromBytes(235, 40, 40), 8);
        }};
    }};
}

engine::GameObject& Boundary(engine::Scene& scene, engine::GameObject& parent, const char* name, glm::vec2 centre, glm::vec2 size) {
    engine::GameObject& object = scene.CreateGameObject(name, &parent);
    object.SetTag(RocketAttacker::kBoundaryTag);
    object.transform().SetPosition({centre, 0.0f});
    // Left as a solid collider, so a rocket gets a contact and not an overlap; the boundary test
    // is in the contact callback.
    object.AddComponent<engine::BoxCollider2D>().SetSize(size);
    return object;
}

CannonBehaviour& Cannon(engine::Scene& scene, int player, const std::shared_ptr<const RocketWranglerGameConfig>& config) {
    // Player 0 stands on the left and player 1 on the right, mirrored about x = 0.
    const float side = player == 0 ? -1.0f : 1.0f;
    engine::GameObject& object = scene.CreateGameObject(fmt::format("P{}Cannon", player + 1));
    object.transform().SetPosition({side * 8.6f, 0.7f, 0.0f});
    auto& cannon = object.AddComponent<CannonBehaviour>();
    cannon.gameConfig = config;
    // The barrel points up and in, at 50 degrees.
    const float angle = player == 0 ? 50.0f : 130.0f;
    engine::GameObject& barrel = Child(scene, object, "Barrel", {0.0f, 0.0f});
    // The right barrel uses 180 - 50 = 130 degrees, the mirror image of the left one. The parts
    // below are laid out along +x and turned together by this rotation.
    barrel.transform().SetLocalRotation(glm::angleAxis(glm::radians(angle), glm::vec3(0.0f, 0.0f, 1.0f)));
    MiniGameSceneKit::Rectangle(Child(scene, barrel, "Tube", {0.45f, 0.0f}), {1.1f, 0.5f}, engine::Color::FromBytes(60, 64, 72), 10);
    MiniGameSceneKit::Rectangle(Child(scene, barrel, "Rim", {1.0f, 0.0f}), {0.14f, 0.6f}, MiniGameSceneKit::PlayerColor(player), 11);
    // Hung on the cannon and not on the barrel, so it stays below the pivot whatever the barrel's
    // angle.
    MiniGameSceneKit::Circle(Child(scene, object, "Wheel", {0.0f, -0.2f}), 0.45f, engine::Color::FromBytes(90, 60, 30), 11);
    // One unit along the barrel, at its rim. For player 0 that is about (-8.6 + 0.64, 0.7 + 0.77)
    // = (-7.96, 1.47) in the world.
    engine::GameObject& spawn = Child(scene, barrel, "SpawnPoint", {1.0f, 0.0f});
    // One unit further out on the same line, so the step from the spawn point to here has the
    // barrel's direction.
    engine::GameObject& direction = Child(scene, barrel, "DirectionPoint", {2.0f, 0.0f});
    cannon.rocketSpawnPosition = &spawn;
    cannon.rocketDirectionPosition = &direction;
    cannon.fireEffect = &Particles(Child(scene, spawn, "Flash", {0.0f, 0.0f}), 20, 0.0f, 3.0f, 0.25f, {1.0f, 0.9f, 0.4f, 1.0f}, 0.3f);
    return cannon;
}

Fizzmoor::Common::HealthBarController& HealthBar(engine::Scene& scene, engine::GameObject& hud, int player) {
    const bool left = player == 0;
    auto& rect = MiniGameSceneKit::UiElement(scene, hud, left ? "LeftHealthBar" : "RightHealthBar", {left ? 0.0f : 1.0f, 1.0f},
                                             {left ? 40.0f : -40.0f, -170.0f}, {300.0f, 30.0f});
    rect.gameObject().AddComponent<engine::ui::Image>().SetColor({0.05f, 0.08f, 0.15f, 0.85f});
    // The fill is 10 smaller than the frame in both directions, which leaves an edge of 5 all
    // round when centred.
    auto& fillRect = MiniGameSceneKit::UiElement(scene, rect.gameObject(), "Fill", {0.5f, 0.5f}, {0.0f, 0.0f}, {290.0f, 20.0f});
    auto& fill = fillRect.gameObject().AddComponent<engine::ui::Image>();
    fill.SetColor(MiniGameSceneKit::PlayerColor(player).ToVec4());
    fill.SetType(engine::ui::Image::Type::Filled);
    fill.SetFillMethod(engine::ui::Image::FillMethod::Horizontal);
    // Opposite origins make the two bars shrink as mirror images of each other.
    fill.SetFillOrigin(left ? 0 : 1);
    // Full until the rule sends the first progress update when play starts.
    fill.SetFillAmount(1.0f);
    auto& bar = rect.gameObject().AddComponent<Fizzmoor::Common::HealthBarController>();
    bar.progressBar = &fill;
    return bar;
}

}  // namespace

std::string RocketWranglerScene::DodgeRecordingPath() {
    return Common::MiniGameSceneKit::BundledRecordingPath("two-players-dodging.json");
}

void RocketWranglerScene::Register(RocketWranglerSceneSettings settings) {
    // Only the builder and its settings are handed over here; the scene's objects come into being
    // when Build runs.
    Common::MiniGameSceneKit::Register(kSceneName, &Build, std::move(settings));
}

void RocketWranglerScene::Build(engine::Scene& scene, const RocketWranglerSceneSettings& settings) {
    // Created with the default settings and held by shared pointer, so it lives as long as any
    // component that uses it.
    auto config = std::make_shared<RocketWranglerGameConfig>();

    Fizzmoor::Common::MiniGameSceneOptions options;
    options.gameId = Fizzmoor::Common::GameId::RocketWrangler;
    options.logName = "RocketWrangler";
    options.input = settings.input;
    options.bundledRecording = DodgeRecordingPath();
    options.withSetupScreen = settings.withSetupScreen;
    options.shortRule = LocalizedStringKey::MINIGAME_SHORT_RULE_ROCKET_WRANGLER;
    options.timerRunsGameLength = false;  // the rule runs its own countdown on the HUD timer
    const MiniGameScene kit = MiniGameSceneKit::Build(scene, options);
    // The core's time limit is the rule's countdown, so its end countdown shows the last 5 s of it.
    if (kit.core->activity && kit.core->activity->enableTimeLimit) {
        kit.core->activity->overrideMetagameTimeLimit = true;
        // With the defaults this is 45, the same length that the rule gives to the HUD timer.
        kit.core->activity->customTimeLimit = config->gameDuration;
    }

    engine::GameObject& walls = scene.CreateGameObject("Boundary");
    const float w = MiniGameSceneKit::kWorldWidth, h = MiniGameSceneKit::kWorldHeight;
    // The wall boxes lie outside the picture with their inner faces on its edges: this one spans y
    // from -1 to 0. The extra 4 units of length reach 2 past each end, so the corners are closed.
    Boundary(scene, walls, "Floor", {0.0f, -0.5f}, {w + 4.0f, 1.0f});
    Boundary(scene, walls, "Ceiling", {0.0f, h + 0.5f}, {w + 4.0f, 1.0f});
    Boundary(scene, walls, "LeftWall", {-w * 0.5f - 0.5f, h * 0.5f}, {1.0f, h + 4.0f});
    Boundary(scene, walls, "RightWall", {w * 0.5f + 0.5f, h * 0.5f}, {1.0f, h + 4.0f});

    engine::GameObject& ruleObject = scene.CreateGameObject("RocketWranglerGameRule");
    auto& rule = ruleObject.AddComponent<RocketWranglerGameRule>();
    // Has to be the shared config; a rule left without one would create its own in OnStarted and
    // no longer follow changes made to this one.
    rule.gameConfig = config;
    rule.gameCore = kit.core;
    rule.sessionController = kit.session;
    rule.timeController = kit.timer;
    rule.endGameAudio = SynthTones::Break();
    // One template serves both players; the rule passes it to each spawner when play starts.
    rule.rocketTemplate = RocketTemplate();
    rule.player1PoseFollower = kit.followers[0];
    rule.player2PoseFollower = kit.followers[1];
    for (int player = 0; player < 2; ++player) {
        engine::GameObject& spawnerObject = scene.CreateGameObject(fmt::format("P{}RocketSpawner", player + 1));
        auto& spawner = spawnerObject.AddComponent<RocketAttackerSpawnManager>();
        spawner.gameConfig = config;
        // The same player number picks the cannon's side, the rule's spawner slot and the health
        // bar, so a hit on one side shows up on that side's bar.
        spawner.cannon = &Cannon(scene, player, config);
        (player == 0 ? rule.player1SpawnManager : rule.player2SpawnManager) = &spawner;
        rule.healthBars[static_cast<size_t>(player)] = &HealthBar(scene, *kit.hud, player);
    }
}

}  // namespace Fizzmoor::RocketWrangler
