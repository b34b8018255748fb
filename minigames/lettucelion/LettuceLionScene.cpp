/*
 * Builds the lettuce-catching scene from two lion heads that chase the players' noses, a thrower
 * for each, and a shared points rule. The rule's onPlaying and onEnding events start and stop the
 * throwers, which aim flying lettuces at the lions' mouths. A mouth trigger forwards its contacts
 * to LionHead, which also gets the template of the lettuce to be eaten; the head's capture and
 * eaten events come back here and become points and sounds. Chewing wears down the hit points of a
 * held lettuce. The collision layers decide what may touch what, so they belong with the geometry
 * in MakeLion.
 */
#include "minigames/lettucelion/LettuceLionScene.h"

#include "buildingblocks/contactevents/Collider2DForwarder.h"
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
#include "engine/render/ShapeRenderer.h"
#include "engine/storage/AppPaths.h"
#include "engine/time/Time.h"
#include "gameruntime/scores/HealthPoints.h"
#include "minigames/common/BodyPointChaser.h"
#include "minigames/common/BoundaryDestructive.h"
#include "minigames/common/MiniGameSceneKit.h"
#include "minigames/common/SynthTones.h"
#include "minigames/common/TwoPlayerPointsRule.h"
#include "minigames/lettucelion/LettuceEdibleBehaviour.h"
#include "minigames/lettucelion/LionHead.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace Fizzmoor::LettuceLion {
namespace {

using Fizzmoor::Common::BodyPointChaser;
using Fizzmoor::Common::CustomLabel;
using Fizzmoor::Common::HealthPoints;
using Fizzmoor::Common::MiniGameSceneKit;
using Fizzmoor::Common::SynthTones;
using Fizzmoor::Common::TwoPlayerPointsRule;

constexpr float kHalfWidth = MiniGameSceneKit::kWorldWidth * 0.5f;
constexpr float kMouthY = -0.4f;  // below the lion's centre
// Used by the flying body and by the aim in Throw alike; if the two differed, the throws would
// miss their target.
constexpr float kGravityScale = 0.6f;
const engine::Color kLeaf = engine::Color::FromBytes(110, 200, 70);
const engine::Color kLeafLight = engine::Color::FromBytes(190, 240, 130);

// Places the child relative to its parent, so the parts of a lion move along with its head.
engine::GameObject& Child(engine::GameObject& parent, const char* name, glm::vec2 at) {
    engine::GameObject& child = parent.scene()->CreateGameObject(name, &parent);
    child.transform().SetLocalPosition({at, 0.0f});
    return child;
}

engine::ShapeRenderer& Polygon(engine::GameObject& object, std::vector<glm::vec2> points, engine::Color color, int order) {
    auto& shape = object.AddComponent<engine::ShapeRenderer>();
    shape.shape = engine::ShapeKind::Polygon;
    shape.points = std::move(points);
    shape.color = color;
    shape.sortingOrder = order;
    return shape;
}

void LettuceLook(engine::GameObject& root, float radius, int order) {
    MiniGameSceneKit::Circle(root, radius, kLeaf, order);
    for (int i = 0; i < 3; ++i) {
        // Steps of 2.1 radians, about 120 degrees, spread the three leaves evenly. A leaf reaches
        // 0.45 + 0.5 = 0.95 of the radius, so it stays inside the head of lettuce.
        const float a = 0.6f + 2.1f * static_cast<float>(i);
        engine::GameObject& leaf = Child(root, "Leaf", {0.45f * radius * std::cos(a), 0.45f * radius * std::sin(a)});
        MiniGameSceneKit::Circle(leaf, radius * 0.5f, kLeafLight, order + 1).segments = 16;
    }
}

engine::Prefab CrumbsTemplate() {
    return MiniGameSceneKit::ParticleBurstPrefab(
        "Crumbs", {.color = kLeaf, .count = 10, .size = {0.08f, 0.16f}, .gravity = 0.8f, .radius = 0.2f, .duration = 0.4f});
}

// The lion's chewing: a bite off the lettuce in its mouth every `interval` seconds.
class Chewing : public engine::Component {
public:
    engine::Ref<HealthPoints> health;
    float interval = LettuceLionScene::kBiteInterval;

    // The first bite comes one interval after the start. The interval is read here once, so set it
    // before the component starts.
    void OnStarted() override { InvokeRepeating("Bite", interval, interval); }
    Chewing() {
        // Registered in the constructor, so the name is known by the time OnStarted schedules it.
        RegisterInvokable("Bite", [this] {
            // The repeat goes on after the last bite; the hasDied test then keeps it from taking
            // more hit points or throwing crumbs.
            if (HealthPoints* hitPoints = health.get(); hitPoints && !hitPoints->hasDied) {
                hitPoints->UpdateHP(-1);
                engine::Instantiate(CrumbsTemplate(), *gameObject().scene(), transform().position());
            }
        });
    }
};

engine::Prefab EdibleLettuceTemplate() {
    return engine::Prefab{"EdibleLettuce", [](engine::GameObject& root) {
        root.SetLayer(LettuceLionScene::kEdibleLayer);
        auto& body = root.AddComponent<engine::Rigidbody2D>();
        body.SetMass(0.3f);
        body.SetGravityScale(1.0f);
        root.AddComponent<engine::CircleCollider2D>().SetRadius(0.26f);
        auto& health = root.AddComponent<HealthPoints>();
        // One hit point per bite, so eating a whole lettuce takes kLettuceBites times the bite
        // interval.
        health.maximumHealth = LettuceLionScene::kLettuceBites;
        root.AddComponent<LettuceEdibleBehaviour>().healthPoints = &health;
        // Chewing lowers the same hit points that the edible behaviour refers to.
        root.AddComponent<Chewing>().health = &health;
        // Orders 21 and 22 put it in front of the mouth at 10 and behind the teeth at 23.
        LettuceLook(root, 0.28f, 21);
    }};
}

engine::Prefab FlyingLettuceTemplate() {
    return engine::Prefab{"FlyingLettuce", [](engine::GameObject& root) {
        // The tag comes from LionHead, so both sides use the same word for a lettuce in flight.
        root.SetTag(LionHead::kBallTag);
        root.SetLayer(LettuceLionScene::kFlyingLayer);
        auto& body = root.AddComponent<engine::Rigidbody2D>();
        body.SetMass(0.3f);
        body.SetGravityScale(kGravityScale);
        root.AddComponent<engine::CircleCollider2D>().SetRadius(0.35f);
        LettuceLook(root, 0.38f, 22);
    }};
}

// Tosses lettuces from the player's edge of the picture towards their lion, a little off each
// time, while the game is played.
class LettuceThrower : public engine::Component {
public:
    engine::Ref<engine::GameObject> lion;
    float interval = LettuceLionScene::kThrowInterval;
    std::shared_ptr<engine::AudioClip> whoosh = SynthTones::Tick();

    LettuceThrower() {
        // Start and Stop refer to the throw by this name, so it is registered on construction.
        RegisterInvokable("Throw", [this] { Throw(); });
    }

    // Called by the rule's onPlaying handler in Build; the engine's own start callback is
    // OnStarted. The first throw follows half a second later.
    void Start() { InvokeRepeating("Throw", 0.5, interval); }
    // Ends the repeat; lettuces already in the air fly on.
    void Stop() { CancelInvoke("Throw"); }

private:
    void Throw() {
        engine::GameObject* target = lion.get();
        // A missing lion skips this throw and leaves the repeat running.
        if (!target) return;
        const glm::vec3 from = transform().position();
        // Aims at where the mouth is now, up to 2.4 to either side and 1.0 up or down, so the
        // player has to move to catch it.
        const glm::vec3 to = target->transform().position() +
                             glm::vec3(engine::Random::Range(-2.4f, 2.4f), kMouthY + engine::Random::Range(-1.0f, 1.0f), 0.0f);
        // The flight time shapes the arc: a longer one means a slower, higher throw.
        const float flight = engine::Random::Range(1.1f, 1.5f);
        const float g = 9.81f * kGravityScale;
        // Solves the fall for the starting speed: the last term makes up for the drop of g * t * t
        // / 2 during the flight. For a target 4 to the side and 2 below with t = 1.2 and g =
        // 5.886, the speed is 3.33 sideways and -1.67 + 3.53 = 1.86 upwards.
        const glm::vec2 velocity((to.x - from.x) / flight, (to.y - from.y) / flight + 0.5f * g * flight);
        engine::GameObject& lettuce = engine::Instantiate(FlyingLettuceTemplate(), *gameObject().scene(), from);
        if (auto* body = lettuce.GetComponent<engine::Rigidbody2D>()) {
            body->SetVelocity(velocity);
            body->SetAngularVelocity(engine::Random::Range(-180.0f, 180.0f));
        }
        engine::AudioSource::PlayClipAtPoint(whoosh, {from.x, from.y, -10.0f}, 0.4f);
    }
};

// A solid box on the lion layer: the flying lettuces ignore that layer, while the one being eaten
// is held by it.
engine::GameObject& SolidPart(engine::GameObject& lion, const char* name, glm::vec2 at, glm::vec2 size) {
    engine::GameObject& part = Child(lion, name, at);
    part.SetLayer(LettuceLionScene::kLionLayer);
    part.AddComponent<engine::BoxCollider2D>().SetSize(size);
    return part;
}

// One lion head in the player's colour, following the nose.
LionHead& MakeLion(engine::Scene& scene, engine::GameObject& parent, int player, Fizzmoor::Common::PoseFollower& follower) {
    engine::GameObject& lion = scene.CreateGameObject(player == 0 ? "Lion1" : "Lion2", &parent);
    lion.SetLayer(LettuceLionScene::kLionLayer);
    lion.transform().SetPosition({player == 0 ? -3.84f : 3.84f, 8.0f, 0.0f});
    auto& body = lion.AddComponent<engine::Rigidbody2D>();
    // Kinematic, so the head goes where the chaser takes it and the lettuce's weight can't push it
    // down.
    body.SetBodyType(engine::RigidbodyType2D::Kinematic);
    auto& chaser = lion.AddComponent<BodyPointChaser>();
    chaser.body = &body;
    chaser.points = {follower.GetPoseNodeObject(CustomLabel::Key::Nose)};
    chaser.offset = {0.0f, 0.1f};
    chaser.maxSpeed = 20.0f;

    const engine::Color mane = engine::Color::FromBytes(196, 104, 36);
    // Ten tufts, 36 degrees apart, on a circle of radius 1.05 round the centre.
    for (int i = 0; i < 10; ++i) {
        const float a = 6.2832f * static_cast<float>(i) / 10.0f;
        engine::GameObject& tuft = Child(lion, "Mane", {1.05f * std::cos(a), 1.05f * std::sin(a)});
        MiniGameSceneKit::Circle(tuft, 0.42f, mane, 8).segments = 16;
    }
    // The face of radius 0.95 covers the middle, so the player's colour shows as a ring 0.15 wide.
    MiniGameSceneKit::Circle(lion, 1.1f, MiniGameSceneKit::PlayerColor(player), 8);
    engine::GameObject& face = Child(lion, "Face", {0.0f, 0.0f});
    MiniGameSceneKit::Circle(face, 0.95f, engine::Color::FromBytes(244, 196, 92), 9);
    for (float side : {-1.0f, 1.0f}) {
        engine::GameObject& ear = Child(lion, "Ear", {side * 0.75f, 0.8f});
        MiniGameSceneKit::Circle(ear, 0.25f, engine::Color::FromBytes(244, 196, 92), 8);
        engine::GameObject& eye = Child(lion, "Eye", {side * 0.35f, 0.35f});
        MiniGameSceneKit::Circle(eye, 0.12f, engine::Color::FromBytes(40, 30, 20), 10);
    }
    engine::GameObject& nose = Child(lion, "Nose", {0.0f, 0.05f});
    Polygon(nose, {{-0.16f, 0.08f}, {0.16f, 0.08f}, {0.0f, -0.1f}}, engine::Color::FromBytes(90, 50, 40), 10);

    // The open mouth with its catching area, the jaw that holds a lettuce, and the mouth area a
    // lettuce must stay in.
    engine::GameObject& mouthObject = Child(lion, "Mouth", {0.0f, kMouthY});
    // Build leaves this layer out of its ignore list, which is what lets a flying lettuce reach
    // the mouth while it passes through the rest of the lion.
    mouthObject.SetLayer(LettuceLionScene::kMouthLayer);
    auto& mouthTrigger = mouthObject.AddComponent<engine::CircleCollider2D>();
    mouthTrigger.SetRadius(0.45f);
    mouthTrigger.SetIsTrigger(true);
    // The trigger sits on a child object, so the forwarder carries its contacts to the LionHead on
    // the root.
    auto& mouth = mouthObject.AddComponent<Fizzmoor::Common::Collider2DForwarder>();
    MiniGameSceneKit::Rectangle(mouthObject, {0.9f, 0.55f}, engine::Color::FromBytes(120, 30, 40), 10);
    engine::GameObject& nestObject = Child(lion, "MouthArea", {0.0f, kMouthY});
    nestObject.SetLayer(LettuceLionScene::kMouthLayer);
    nestObject.SetTag(LettuceEdibleBehaviour::kNestTag);
    auto& nest = nestObject.AddComponent<engine::BoxCollider2D>();
    // Larger than the space between the walls, so a lettuce shifting about in the mouth doesn't
    // count as having left it.
    nest.SetSize({1.6f, 1.3f});
    nest.SetIsTrigger(true);
    // The jaw's top lies 0.36 - 0.07 = 0.29 below the mouth's centre. A lettuce of radius 0.26
    // resting on it has its centre at -0.03, almost in the middle of the mouth.
    SolidPart(lion, "Jaw", {0.0f, kMouthY - 0.36f}, {1.0f, 0.14f});

    engine::GameObject& boundary = Child(lion, "LettuceBoundary", {0.0f, kMouthY});
    // The walls' inner faces are 0.45 from the centre, a gap of 0.9 for a lettuce 0.52 wide.
    SolidPart(boundary, "Left", {-0.5f, 0.0f}, {0.1f, 0.8f});
    SolidPart(boundary, "Right", {0.5f, 0.0f}, {0.1f, 0.8f});
    SolidPart(boundary, "Top", {0.0f, 0.38f}, {1.0f, 0.1f});
    engine::GameObject& teeth = Child(lion, "Teeth", {0.0f, kMouthY});
    for (float side : {-1.0f, 1.0f}) {
        // The teeth's inner edges are 0.36 - 0.09 = 0.27 from the centre. That leaves 0.54 between
        // them, just more than the lettuce's 0.52, so larger teeth would pinch it.
        engine::GameObject& tooth = SolidPart(teeth, "Tooth", {side * 0.36f, 0.22f}, {0.18f, 0.16f});
        Polygon(tooth, {{-0.09f, 0.08f}, {0.09f, 0.08f}, {0.0f, -0.1f}}, engine::Color::FromBytes(250, 250, 245), 23);
    }

    // Added last, when the mouth, the boundary and the teeth it refers to exist.
    auto& head = lion.AddComponent<LionHead>();
    head.mouthTarget = &mouth;
    head.lettuceBoundary = &boundary;
    head.teeth = &teeth;
    head.lettuceTemplate = EdibleLettuceTemplate();
    return head;
}

}  // namespace

std::string LettuceLionScene::RecordingPath() {
    return Common::MiniGameSceneKit::BundledRecordingPath("two-players-catching-lettuce.json");
}

void LettuceLionScene::Register(LettuceLionSceneSettings settings) {
    Common::MiniGameSceneKit::Register(kSceneName, &Build, std::move(settings));
}

void RegisterLettuceLionScene(Lumo::DetectionInputOptions input) {
    Common::MiniGameSceneKit::RegisterOnInput(LettuceLionScene::kSceneName, &LettuceLionScene::Build, std::move(input));
}

void LettuceLionScene::Build(engine::Scene& scene, const LettuceLionSceneSettings& settings) {
    using namespace Fizzmoor::Common;
    // Seeds the throwers' aim, flight time and spin, so it comes before they are made.
    if (settings.randomSeed) engine::Random::InitState(*settings.randomSeed);
    // Flying lettuces pass through each other and through the lions, but not their mouths; a
    // lettuce being eaten stays out of the flying ones' way.
    engine::Physics2D::IgnoreLayerCollision(kFlyingLayer, kFlyingLayer);
    engine::Physics2D::IgnoreLayerCollision(kFlyingLayer, kLionLayer);
    engine::Physics2D::IgnoreLayerCollision(kFlyingLayer, kEdibleLayer);
    engine::Physics2D::IgnoreLayerCollision(kEdibleLayer, kEdibleLayer);

    MiniGameSceneOptions options;
    options.gameId = GameId::LettuceLion;
    options.logName = "LettuceLion";
    options.input = settings.input;
    options.bundledRecording = RecordingPath();
    options.withSetupScreen = settings.withSetupScreen;
    options.shortRule = LocalizedStringKey::MINIGAME_SHORT_RULE_LETTUCELION;
    // Provides the core, the session and the followers that the code below depends on.
    const MiniGameScene kit = MiniGameSceneKit::Build(scene, options);

    engine::GameObject& ruleObject = scene.CreateGameObject("LettuceLionRule");
    auto& rule = ruleObject.AddComponent<TwoPlayerPointsRule>();
    rule.gameCore = kit.core;
    rule.sessionController = kit.session;
    rule.logName = "LettuceLion";

    engine::GameObject& arena = scene.CreateGameObject("Arena");
    // Lettuces that miss fall out of the picture and are removed below it or beside it.
    Common::MiniGameSceneKit::StaticBox(scene, arena, "Bottom", {0.0f, -1.5f}, {40.0f, 0.5f}).AddComponent<BoundaryDestructive>();
    for (float side : {-1.0f, 1.0f}) {
        // The edges stand 3.0 outside the picture and the throwers 0.6, so a fresh lettuce starts
        // between the two and isn't removed at once.
        Common::MiniGameSceneKit::StaticBox(scene, arena, side < 0 ? "LeftEdge" : "RightEdge", {side * (kHalfWidth + 3.0f), 7.0f}, {0.5f, 20.0f})
            .AddComponent<BoundaryDestructive>();
    }

    // References that can be tested, so the handlers below skip a thrower that no longer exists.
    std::array<engine::Ref<LettuceThrower>, 2> throwers{};
    // Made once and shared by both players' handlers.
    const std::shared_ptr<engine::AudioClip> munch = SynthTones::Hit();
    const std::shared_ptr<engine::AudioClip> gulp = SynthTones::Win();
    for (int player = 0; player < 2; ++player) {
        const float side = player == 0 ? -1.0f : 1.0f;
        LionHead& head = MakeLion(scene, arena, player, *kit.followers[static_cast<size_t>(player)]);
        engine::Ref<LionHead> headRef(&head);
        engine::Ref<TwoPlayerPointsRule> ruleRef(&rule);
        // Captures references instead of the local variables and tests them on each call. The
        // subscription is tied to the head and ends with it.
        head.onCaptureLettuce.Subscribe([headRef, ruleRef, player, munch] {
            if (!headRef || !ruleRef) return;
            const glm::vec3 at = headRef->transform().position();
            ruleRef->Award(player, kPointsForCatch, at);
            engine::AudioSource::PlayClipAtPoint(munch, {at.x, at.y, -10.0f}, 0.6f);
        }).AddTo(head.destroyCancellationToken());
        head.onLettuceEaten.Subscribe([headRef, ruleRef, player, gulp] {
            if (!headRef || !ruleRef) return;
            const glm::vec3 at = headRef->transform().position();
            // Comes on top of the points for the catch, so a lettuce both caught and eaten brings
            // the two amounts.
            ruleRef->Award(player, kPointsForEating, at);
            engine::AudioSource::PlayClipAtPoint(gulp, {at.x, at.y, -10.0f}, 0.6f);
        }).AddTo(head.destroyCancellationToken());

        engine::GameObject& throwerObject = scene.CreateGameObject(player == 0 ? "Thrower1" : "Thrower2", &arena);
        // Just outside the player's own side of the picture, so lettuces fly in from beyond the
        // edge.
        throwerObject.transform().SetPosition({side * (kHalfWidth + 0.6f), 6.5f, 0.0f});
        auto& thrower = throwerObject.AddComponent<LettuceThrower>();
        thrower.lion = &head.gameObject();
        throwers[static_cast<size_t>(player)] = &thrower;
    }
    // Subscribed after the loop because the handler copies the array: taken earlier, the copy
    // would hold empty references and nothing would be thrown.
    rule.onPlaying.Subscribe([throwers] {
        for (const auto& thrower : throwers) {
            if (thrower) thrower->Start();
        }
    }).AddTo(rule.destroyCancellationToken());
    // Without this the throws would go on after play has ended.
    rule.onEnding.Subscribe([throwers] {
        for (const auto& thrower : throwers) {
            if (thrower) thrower->Stop();
        }
    }).AddTo(rule.destroyCancellationToken());
}

}  // namespace Fizzmoor::LettuceLion
