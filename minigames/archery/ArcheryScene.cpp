/*
 * Builds a two-player scene where bows shoot arrows at drifting balloons. Two paths of pose data
 * meet at a bow: the distance between the wrists goes through BowDraw to the shooter as force, and
 * the line from nose to chest goes through the angle calculator to the actuator that turns the
 * bow. Arrows carry their archer's label, which a balloon reads on contact to award a point
 * through the shared rule. Build makes the kit first, then the rule from the kit's core and
 * session, then the bows and balloons that refer to the rule.
 */
#include "minigames/archery/ArcheryScene.h"

#include "buildingblocks/followers/PoseFollower.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/time/Time.h"
#include "gameruntime/definitions/ObjectLabel.h"
#include "minigames/archery/UpProjectileShooter.h"
#include "minigames/archery/ZRotationCalculator.h"
#include "minigames/archery/ZRotationRotateTowardsActuator.h"
#include "minigames/common/MiniGameSceneKit.h"
#include "minigames/common/SynthTones.h"
#include "minigames/common/TwoPlayerPointsRule.h"

#include <fmt/format.h>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace Fizzmoor::Archery {
namespace {

using Fizzmoor::Common::CustomLabel;
using Fizzmoor::Common::MiniGameSceneKit;
using Fizzmoor::Common::ObjectLabel;
using Fizzmoor::Common::SynthTones;
using Fizzmoor::Common::TwoPlayerPointsRule;

constexpr const char* kArrowTag = "Arrow";
const engine::Color kWood = engine::Color::FromBytes(140, 88, 40);

engine::GameObject& Child(engine::GameObject& parent, const char* name, glm::vec2 at) {
    engine::GameObject& child = parent.scene()->CreateGameObject(name, &parent);
    child.transform().SetLocalPosition({at, 0.0f});
    return child;
}

engine::Prefab PopTemplate(engine::Color colour) {
    return MiniGameSceneKit::ParticleBurstPrefab("Pop", {.color = colour,
                                                         .count = 24,
                                                         .speed = {2.0f, 5.0f},
                                                         .size = {0.1f, 0.25f},
                                                         .gravity = 0.5f,
                                                         .radius = 0.35f,
                                                         .order = 30});
}

// An arrow in flight points along its velocity, and goes once it leaves the picture or after 4 s.
class ArrowFlight : public engine::Component {
public:
    engine::Ref<engine::Rigidbody2D> body;

    // A backstop for an arrow still in the picture after 4 s; the bounds check below removes one
    // that leaves sooner.
    void OnStarted() override { engine::Destroy(&gameObject(), 4.0); }
    void OnPhysicsStep() override {
        engine::Rigidbody2D* moving = body.get();
        if (!moving) return;
        const glm::vec2 velocity = moving->velocity();
        // Zero degrees points up, along the arrow's tip, and positive angles turn anticlockwise:
        // velocity (0, 5) gives 0, and (3, 3) gives atan2(-3, 3) = -45, leaning right. At 0.01 or
        // less the velocity has no useful direction, so the last rotation stays.
        if (glm::length(velocity) > 0.01f) moving->SetRotation(glm::degrees(std::atan2(-velocity.x, velocity.y)));
        const glm::vec2 at = moving->position();
        if (at.y > MiniGameSceneKit::kWorldHeight + 1.5f || at.y < -1.0f || std::abs(at.x) > MiniGameSceneKit::kWorldWidth * 0.5f + 1.0f) {
            engine::Destroy(&gameObject());
        }
    }
};

engine::Prefab ArrowTemplate(int player) {
    // The player is captured by value because the prefab runs this function later, after
    // ArrowTemplate has returned.
    return engine::Prefab{"Arrow", [player](engine::GameObject& root) {
        root.SetTag(kArrowTag);
        root.SetLayer(ArcheryScene::kArrowLayer);
        auto& body = root.AddComponent<engine::Rigidbody2D>();
        body.SetMass(ArcheryScene::kArrowMass);
        body.SetGravityScale(ArcheryScene::kArrowGravityScale);
        root.AddComponent<engine::BoxCollider2D>().SetSize({0.1f, 0.8f});
        // This label is how a balloon tells whose arrow touched it; an arrow with neither player's
        // label pops nothing.
        root.AddComponent<ObjectLabel>().AddLabel(player == 0 ? ObjectLabel::Key::PlayerOne : ObjectLabel::Key::PlayerTwo);
        MiniGameSceneKit::Rectangle(root, {0.06f, 0.8f}, kWood, 14);
        engine::GameObject& tip = Child(root, "Tip", {0.0f, 0.4f});
        auto& head = MiniGameSceneKit::Rectangle(tip, {0.1f, 0.1f}, engine::Color::FromBytes(200, 200, 210), 15);
        // The rectangle becomes a triangle with its point at +y, the direction ArrowFlight treats
        // as forward.
        head.shape = engine::ShapeKind::Polygon;
        head.points = {{-0.1f, -0.05f}, {0.1f, -0.05f}, {0.0f, 0.15f}};
        engine::GameObject& feathers = Child(root, "Feathers", {0.0f, -0.34f});
        MiniGameSceneKit::Rectangle(feathers, {0.18f, 0.16f}, MiniGameSceneKit::PlayerColor(player), 15);
        root.AddComponent<ArrowFlight>().body = &body;
    }};
}

// A balloon drifting to and fro over its half; an arrow that touches it pops it for the arrow's
// archer, and it comes back elsewhere a moment later.
class Balloon : public engine::Component {
public:
    engine::Ref<TwoPlayerPointsRule> rule;
    engine::Ref<engine::Rigidbody2D> body;
    // The parent of the visible parts. Hiding this child, not the balloon itself, keeps the
    // Balloon component running so that it can bring the balloon back.
    engine::Ref<engine::GameObject> look;
    float left = 0.0f;
    float right = 0.0f;
    float bottom = 5.5f;
    float top = 10.0f;
    float speed = 1.0f;
    engine::Color colour = engine::Color::White();
    std::shared_ptr<engine::AudioClip> popSound = SynthTones::Hit();

    // Picks a new height, sway phase, place and drift. The sign of speed is the direction, left or
    // right with equal chance. The phase covers about one full turn of the sine, so balloons do
    // not bob in step.
    void Place() {
        height_ = engine::Random::Range(bottom, top);
        phase_ = engine::Random::Range(0.0f, 6.28f);
        if (engine::Rigidbody2D* moving = body.get()) moving->SetPosition({engine::Random::Range(left, right), height_});
        speed = engine::Random::Range(0.6f, 1.3f) * (engine::Random::Range(0, 2) == 0 ? -1.0f : 1.0f);
    }

    void OnStarted() override { Place(); }

    void OnPhysicsStep() override {
        engine::Rigidbody2D* moving = body.get();
        if (!moving) return;
        const float now = static_cast<float>(engine::Time::time());
        // hiddenUntil_ doubles as the state: 0 means shown, a time means popped until then. The
        // look is switched on after Place, so the balloon appears at its new spot and not below
        // the picture.
        if (hiddenUntil_ > 0.0f) {
            if (now < hiddenUntil_) return;
            hiddenUntil_ = 0.0f;
            Place();
            if (engine::GameObject* shown = look.get()) shown->SetActive(true);
            return;
        }
        glm::vec2 at = moving->position();
        at.x += speed * engine::Time::fixedDeltaTime();
        if (at.x < left || at.x > right) {
            speed = -speed;
            // With right at 9, a step to 9.01 flips the speed and puts the balloon back on 9. Left
            // outside, it could flip again on the next step and stick at the edge.
            at.x = std::clamp(at.x, left, right);
        }
        // The height is worked out from height_, not from the last position, so the sway does not
        // add up and stays within 0.25 of height_.
        at.y = height_ + 0.25f * std::sin(1.7f * now + phase_);
        moving->MovePosition(at);
    }

    void OnOverlapBegan2D(engine::Collider2D& other) override {
        // Further contacts are ignored while popped, so two arrows arriving together score once.
        if (hiddenUntil_ > 0.0f || !other.CompareTag(kArrowTag)) return;
        const ObjectLabel* label = other.gameObject().GetComponent<ObjectLabel>();
        if (!label) return;
        // The point goes to the arrow's archer, whichever half the balloon is in. An arrow
        // labelled for neither player gives -1 and leaves the balloon whole.
        const int archer = label->HasLabel(ObjectLabel::Key::PlayerOne) ? 0 : label->HasLabel(ObjectLabel::Key::PlayerTwo) ? 1 : -1;
        if (archer < 0) return;
        // Read before the body is moved away below, since the points, the burst and the sound
        // belong where the balloon was.
        const glm::vec3 at = transform().position();
        if (TwoPlayerPointsRule* points = rule.get()) points->Award(archer, 1, at);
        engine::Instantiate(PopTemplate(colour), *gameObject().scene(), at);
        engine::AudioSource::PlayClipAtPoint(popSound, {at.x, 1.0f, -10.0f}, 0.7f);
        if (engine::GameObject* shown = look.get()) shown->SetActive(false);
        hiddenUntil_ = static_cast<float>(engine::Time::time()) + 1.0f;
        // At y = -5 the trigger is out of the arrows' way, as they are removed below -1. The arrow
        // is not destroyed here, so it flies on and may pop another balloon.
        if (engine::Rigidbody2D* moving = body.get()) moving->SetPosition({at.x, -5.0f});
    }

private:
    float height_ = 7.0f;
    float phase_ = 0.0f;
    float hiddenUntil_ = 0.0f;
};

void MakeBalloon(engine::Scene& scene, engine::GameObject& parent, int player, int index, TwoPlayerPointsRule& rule) {
    static const std::array<engine::Color, 5> kColours = {
        engine::Color::FromBytes(240, 70, 70), engine::Color::FromBytes(70, 170, 250), engine::Color::FromBytes(90, 210, 90),
        engine::Color::FromBytes(250, 160, 40), engine::Color::FromBytes(160, 100, 240)};
    const float side = player == 0 ? -1.0f : 1.0f;
    engine::GameObject& balloon = scene.CreateGameObject(fmt::format("Balloon{}-{}", player + 1, index + 1), &parent);
    balloon.SetLayer(ArcheryScene::kBalloonLayer);
    auto& body = balloon.AddComponent<engine::Rigidbody2D>();
    body.SetBodyType(engine::RigidbodyType2D::Kinematic);
    auto& collider = balloon.AddComponent<engine::CircleCollider2D>();
    collider.SetRadius(0.45f);
    collider.SetIsTrigger(true);
    engine::GameObject& look = Child(balloon, "Look", {0.0f, 0.0f});
    // Player 0 starts at colour 0 and player 1 at colour 2. The remainder wraps the index round:
    // player 1 with index 3 gives 5 % 5 = 0.
    const engine::Color colour = kColours[static_cast<size_t>(player * 2 + index) % kColours.size()];
    MiniGameSceneKit::Circle(look, 0.45f, colour, 12);
    engine::GameObject& shine = Child(look, "Shine", {-0.15f, 0.17f});
    MiniGameSceneKit::Circle(shine, 0.09f, engine::Color::White().WithAlpha(0.7f), 13);
    engine::GameObject& knot = Child(look, "Knot", {0.0f, -0.47f});
    MiniGameSceneKit::Circle(knot, 0.07f, colour, 12).segments = 6;
    engine::GameObject& string = Child(look, "String", {0.0f, 0.0f});
    auto& line = string.AddComponent<engine::LineRenderer>();
    // The points are relative to the balloon, so the string travels with it without being updated.
    line.useWorldSpace = false;
    line.positions = {{0.0f, -0.5f, 0.0f}, {0.06f, -0.8f, 0.0f}, {-0.04f, -1.1f, 0.0f}};
    line.SetWidth(0.03f);
    line.startColor = line.endColor = engine::Color::FromBytes(230, 230, 230);
    line.sortingOrder = 11;
    auto& drift = balloon.AddComponent<Balloon>();
    drift.rule = &rule;
    drift.body = &body;
    drift.look = &look;
    // min and max put the ends in order for both halves: player 0 gets -9 to -1.3 and player 1
    // gets 1.3 to 9. The clamp in Balloon needs left to be no greater than right.
    drift.left = std::min(side * 1.3f, side * 9.0f);
    drift.right = std::max(side * 1.3f, side * 9.0f);
    drift.colour = colour;
}

// The bow's draw: the distance between the player's wrists. Stretched to kDrawStart or wider the
// bow is drawn (its string follows the draw); when the hands come back within kRelease the widest
// draw is shot.
class BowDraw : public engine::Component {
public:
    engine::Ref<TwoPlayerPointsRule> rule;
    engine::Ref<UpProjectileShooter> shooter;
    engine::Ref<engine::GameObject> leftWrist;
    engine::Ref<engine::GameObject> rightWrist;
    engine::Ref<engine::LineRenderer> string;

    void OnFrame() override {
        const engine::GameObject* left = leftWrist.get();
        const engine::GameObject* right = rightWrist.get();
        // With a wrist missing or inactive the draw stays as it is, so a gap in tracking neither
        // shoots nor loses it.
        if (!left || !right || !left->activeInHierarchy() || !right->activeInHierarchy()) return;
        const float draw = glm::length(left->transform().position() - right->transform().position());
        // An infinite distance would otherwise be kept as the widest draw and become the force.
        if (!std::isfinite(draw)) return;
        if (draw >= ArcheryScene::kDrawStart) {
            drawn_ = true;
            // The widest draw has to be remembered, because by the time of the shot the hands are
            // close together again.
            widest_ = std::max(widest_, draw);
        }
        if (engine::LineRenderer* pulled = string.get()) {
            // The pull is capped at a draw of 7: 3.5 moves the string's middle back by 0.225, and
            // 7 or more by 0.45, from -0.25 to -0.7. Point 1 is the middle of the three that
            // MakeBow sets.
            const float back = drawn_ ? std::min(widest_, 7.0f) / 7.0f * 0.45f : 0.0f;
            pulled->SetPosition(1, {0.0f, -0.25f - back, 0.0f});
        }
        if (drawn_ && draw <= ArcheryScene::kRelease) {
            const float force = widest_ * ArcheryScene::kForcePerDraw;
            // The draw is cleared before the check for play, so one released outside play is
            // dropped and does not shoot later.
            drawn_ = false;
            widest_ = 0.0f;
            if (rule && rule->isPlaying()) {
                if (UpProjectileShooter* bow = shooter.get()) bow->FireWithForceMultiplier(force);
            }
        }
    }

private:
    bool drawn_ = false;
    float widest_ = 0.0f;
};

void MakeBow(engine::Scene& scene, engine::GameObject& parent, int player, Fizzmoor::Common::PoseFollower& follower,
             TwoPlayerPointsRule& rule) {
    const float side = player == 0 ? -1.0f : 1.0f;
    const engine::Color colour = MiniGameSceneKit::PlayerColor(player);
    engine::GameObject& bow = scene.CreateGameObject(player == 0 ? "Bow1" : "Bow2", &parent);
    bow.transform().SetPosition({side * ArcheryScene::kBowX, ArcheryScene::kBowY, 0.0f});
    auto& body = bow.AddComponent<engine::Rigidbody2D>();
    body.SetBodyType(engine::RigidbodyType2D::Kinematic);

    // The bow's limb arching over the string, a nocked arrow and the string pulled by the draw.
    engine::GameObject& limb = Child(bow, "Limb", {0.0f, 0.0f});
    auto& arc = limb.AddComponent<engine::LineRenderer>();
    arc.useWorldSpace = false;
    for (int i = 0; i <= 16; ++i) {
        // Seventeen points go from 15 to 165 degrees, right to left, so front() is the right end
        // near x = 0.92 and back() the left end near -0.92. The top, at 90 degrees, has y = -0.5 +
        // 0.75 = 0.25, where the grip sits.
        const float angle = glm::radians(15.0f + 150.0f * static_cast<float>(i) / 16.0f);
        arc.positions.emplace_back(0.95f * std::cos(angle), -0.5f + 0.75f * std::sin(angle), 0.0f);
    }
    arc.SetWidth(0.14f);
    arc.startColor = arc.endColor = kWood;
    arc.sortingOrder = 16;
    const glm::vec3 leftEnd = arc.positions.back();
    const glm::vec3 rightEnd = arc.positions.front();
    engine::GameObject& stringObject = Child(bow, "String", {0.0f, 0.0f});
    auto& string = stringObject.AddComponent<engine::LineRenderer>();
    string.useWorldSpace = false;
    string.positions = {leftEnd, {0.0f, -0.25f, 0.0f}, rightEnd};
    string.SetWidth(0.04f);
    string.startColor = string.endColor = engine::Color::FromBytes(240, 240, 240);
    string.sortingOrder = 15;
    engine::GameObject& grip = Child(bow, "Grip", {0.0f, 0.25f});
    MiniGameSceneKit::Circle(grip, 0.14f, colour, 17);

    auto& shooter = bow.AddComponent<UpProjectileShooter>();
    shooter.projectile = ArrowTemplate(player);
    shooter.cooldown = ArcheryScene::kShotCooldown;
    shooter.angleBetweenProjectiles = 10.0f;
    shooter.enableBlastMode = true;
    auto volley = std::make_shared<engine::Event<>>();
    std::shared_ptr<engine::AudioClip> twang = SynthTones::Tick();
    std::shared_ptr<engine::AudioClip> whoosh = SynthTones::Break();
    // Worked out once from the bow's starting place and copied into the callbacks, which therefore
    // need no reference to the bow.
    const glm::vec3 ear{side * ArcheryScene::kBowX, 1.0f, -10.0f};
    volley->Add([whoosh, ear] { engine::AudioSource::PlayClipAtPoint(whoosh, ear, 0.6f); });
    shooter.onShootNormal.Add([twang, ear] { engine::AudioSource::PlayClipAtPoint(twang, ear, 0.6f); });
    // Both blast levels share the one volley event and so make the same sound, while a normal shot
    // has its own.
    shooter.blastModeConfigs = {UpProjectileShooter::BlastModeConfig{ArcheryScene::kTripleForce, 3, volley},
                                UpProjectileShooter::BlastModeConfig{ArcheryScene::kVolleyForce, 5, volley}};

    // Aim: the lean of the upper body, from the chest up to the nose, turns the bow.
    auto& actuator = bow.AddComponent<ZRotationRotateTowardsActuator>();
    actuator.rotationTarget = &body;
    actuator.setAngleLimit = true;
    actuator.minAngle = -ArcheryScene::kMaxAim;
    actuator.maxAngle = ArcheryScene::kMaxAim;
    auto& aim = bow.AddComponent<ZRotationCalculator>();
    aim.pointA = follower.GetPoseNodeObject(CustomLabel::Key::Nose);
    aim.pointB = follower.GetPoseNodeObject(CustomLabel::Key::Chest);
    // An upright player's line from nose to chest points down, as this reference does, so the lean
    // is measured against standing straight.
    aim.referenceLine = {0.0f, -1.0f, 0.0f};
    engine::Ref<ZRotationRotateTowardsActuator> turn(&actuator);
    aim.angleListeners.push_back([turn](float angle) {
        if (ZRotationRotateTowardsActuator* bowTurn = turn.get()) bowTurn->UpdateRotation(angle);
    });

    auto& draw = bow.AddComponent<BowDraw>();
    draw.rule = &rule;
    draw.shooter = &shooter;
    draw.leftWrist = follower.GetPoseNodeObject(CustomLabel::Key::LeftWrist);
    draw.rightWrist = follower.GetPoseNodeObject(CustomLabel::Key::RightWrist);
    draw.string = &string;
}

}  // namespace

std::string ArcheryScene::RecordingPath() { return MiniGameSceneKit::BundledRecordingPath("two-players-shooting-arrows.json"); }

void ArcheryScene::Register(ArcherySceneSettings settings) {
    Common::MiniGameSceneKit::Register(kSceneName, &Build, std::move(settings));
}

void RegisterArcheryScene(Lumo::DetectionInputOptions input) {
    Common::MiniGameSceneKit::RegisterOnInput(ArcheryScene::kSceneName, &ArcheryScene::Build, std::move(input));
}

void ArcheryScene::Build(engine::Scene& scene, const ArcherySceneSettings& settings) {
    using namespace Fizzmoor::Common;
    // Balloons draw their places and speeds in OnStarted, so the seed has to be set before the
    // scene starts running.
    if (settings.randomSeed) engine::Random::InitState(*settings.randomSeed);
    // Arrows touch only balloons.
    for (int layer = 0; layer < 32; ++layer) engine::Physics2D::IgnoreLayerCollision(kArrowLayer, layer, layer != kBalloonLayer);

    MiniGameSceneOptions options;
    options.gameId = GameId::Archery;
    options.logName = "Archery";
    options.input = settings.input;
    options.bundledRecording = RecordingPath();
    options.withSetupScreen = settings.withSetupScreen;
    options.shortRule = LocalizedStringKey::MINIGAME_SHORT_RULE_ARCHERY;
    const MiniGameScene kit = MiniGameSceneKit::Build(scene, options);

    engine::GameObject& ruleObject = scene.CreateGameObject("ArcheryRule");
    auto& rule = ruleObject.AddComponent<TwoPlayerPointsRule>();
    rule.gameCore = kit.core;
    rule.sessionController = kit.session;
    rule.logName = "Archery";

    engine::GameObject& arena = scene.CreateGameObject("Arena");
    for (int player = 0; player < 2; ++player) {
        MakeBow(scene, arena, player, *kit.followers[static_cast<size_t>(player)], rule);
        for (int index = 0; index < kBalloonsPerSide; ++index) MakeBalloon(scene, arena, player, index, rule);
    }
}

}  // namespace Fizzmoor::Archery
