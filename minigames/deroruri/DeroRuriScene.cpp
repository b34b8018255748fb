/*
 * Builds the two-player arena in code: pools, boundaries outside the picture, the game rule,
 * heads, hands and a launcher for each player. Build takes the core, session, pose followers and
 * audio from the scene kit and wires the rest by pointer, so its order matters: the rule exists
 * before player objects are stored in it, and heads and hands exist before the launchers that take
 * their colliders. One config object is shared by the rule, heads, launchers and fish. During
 * play, pose nodes drive heads and hands, while small components on the fish redden it and add a
 * splash when it is slapped.
 */
#include "minigames/deroruri/DeroRuriScene.h"

#include "buildingblocks/followers/PoseFollower.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/Feedback.h"
#include "engine/anim/FeedbackPlayer.h"
#include "engine/audio/AudioSource.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Scene.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/storage/AppPaths.h"
#include "engine/time/Time.h"
#include "gameruntime/definitions/CustomLabel.h"
#include "minigames/common/BoundaryDestructive.h"
#include "minigames/common/MiniGameSceneKit.h"
#include "minigames/common/ParticleDots.h"
#include "minigames/common/SynthTones.h"
#include "minigames/deroruri/DeroRuriGameConfig.h"
#include "minigames/deroruri/DeroRuriGameRule.h"
#include "minigames/deroruri/FishBehaviour.h"
#include "minigames/deroruri/FishSpawnManager.h"
#include "minigames/deroruri/HandCollider.h"
#include "minigames/deroruri/HeadNestBehaviour.h"
#include "minigames/deroruri/PlayerHandColliders.h"
#include "minigames/deroruri/WaterFlow.h"

#include <fmt/format.h>

#include <cmath>

namespace Fizzmoor::DeroRuri {
namespace {

using Fizzmoor::Common::CustomLabel;
using Fizzmoor::Common::MiniGameSceneKit;
using Fizzmoor::Common::SynthTones;
using Key = CustomLabel::Key;

constexpr float kHalfWidth = MiniGameSceneKit::kWorldWidth * 0.5f;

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

// One recipe gives two effects. A looping system emits count particles a second from a circle of
// head size, and they float; a one-shot throws count particles at time zero from a small circle,
// and they fall at half gravity. Speed and size are upper bounds: speed 3.5 gives 1.4 to 3.5, size
// 0.16 gives 0.08 to 0.16.
engine::ParticleSystem& Particles(engine::GameObject& object, glm::vec4 colour, int count, float speed, float size,
                                  bool loop) {
    auto& particles = object.AddComponent<engine::ParticleSystem>();
    particles.main.duration = loop ? 1.0f : 0.4f;
    particles.main.loop = loop;
    particles.main.startLifetime = engine::ParticleRange(0.3f, 0.6f);
    particles.main.startSpeed = engine::ParticleRange(0.4f * speed, speed);
    particles.main.startSize = engine::ParticleRange(0.5f * size, size);
    particles.main.startColor = colour;
    particles.main.gravityModifier = loop ? 0.0f : 0.5f;
    particles.main.simulationSpace = engine::ParticleSystemSimulationSpace::World;
    // Nothing here calls play, so the system has to start by itself when its object wakes.
    particles.main.playOnAwake = true;
    particles.emission.rateOverTime = loop ? static_cast<float>(count) : 0.0f;
    if (!loop) particles.emission.bursts = {engine::ParticleBurst{0.0f, count, 1, 0.01f}};
    particles.shape.shapeType = engine::ParticleSystemShapeType::Circle;
    particles.shape.radius = loop ? DeroRuriScene::kHeadRadius : 0.2f;
    object.AddComponent<Fizzmoor::Common::ParticleDots>().sortingOrder = 16;
    return particles;
}

// The slap: a splash of water drops where the hand met the fish, with a ping.
class SlapFeedback : public engine::Feedback {
public:
    std::shared_ptr<engine::AudioClip> sound = SynthTones::Hit();

protected:
    void CustomPlayFeedback(const glm::vec3& position, float intensity) override {
        engine::GameObject* fish = owner();
        if (!fish || !fish->scene()) return;
        // The splash is a scene object of its own, not a child of the fish, so it neither turns
        // with the fish nor disappears with it.
        engine::GameObject& splash = fish->scene()->CreateGameObject("Splash");
        splash.transform().SetPosition({position.x, position.y, 0.0f});
        Particles(splash, glm::vec4(0.75f, 0.92f, 1.0f, 1.0f), 16, 3.5f * intensity, 0.16f, false);
        // A drop lives at most 0.6 s and the burst comes at the start, so 0.8 s lets the last drop
        // run out first.
        engine::Destroy(&splash, 0.8);
        engine::AudioSource::PlayClipAtPoint(sound, {position.x, position.y, -10.0f}, 0.8f);
    }
};

// Keeps its object on a body point while that point is seen.
class FollowNode : public engine::Component {
public:
    engine::Ref<engine::GameObject> node;
    void OnFrame() override {
        // While the node is inactive nothing is written, so the head stays at its last place, or
        // at its start position from Build if no nose has been seen yet.
        if (node && node->activeInHierarchy()) transform().SetPosition(node->transform().position());
    }
};

// A fish turns red once it is flung at a head.
class FishLook : public engine::Component {
public:
    engine::Ref<FishBehaviour> fish;
    engine::Ref<engine::ShapeRenderer> body;
    void OnFrame() override {
        // This tests whether the optional holds a value, not the index in it, so a fish aimed at
        // player 0 turns red too. No branch restores the orange.
        if (fish && body && fish->canAttackPlayerAtIndex) body->color = engine::Color::FromBytes(235, 60, 50);
    }
};

// The builder captures the config by shared pointer, so the config lives on after Build for as
// long as the prefab is kept.
engine::Prefab FishTemplate(std::shared_ptr<const DeroRuriGameConfig> config) {
    return engine::Prefab{"Fish", [config](engine::GameObject& root) {
        root.SetTag("NestAttacker");
        // Build switches off collisions within this layer; a fish on another layer would bump into
        // the rest.
        root.SetLayer(DeroRuriScene::kFishLayer);
        auto& body = root.AddComponent<engine::Rigidbody2D>();
        body.SetMass(1.0f);
        body.SetGravityScale(0.0f);  // the fish adds its own
        // The collider sits on the unscaled root, so it stays a true circle of radius 0.38 while
        // the drawn body below is stretched.
        auto& shape = root.AddComponent<engine::CircleCollider2D>();
        shape.SetRadius(0.38f);
        shape.SetBounciness(0.3f);
        auto& animator = root.AddComponent<engine::Animator>();
        // The trigger name must match FishBehaviour::kAttacking, which a hard enough slap sets.
        // The one transition runs from Swim to Attack, so there is no way back to Swim.
        animator.SetController(engine::AnimatorController::Create(
            "Fish", {{"isAttacking", engine::AnimatorControllerParameterType::Trigger}},
            {{"Swim", 1.0f, 30.0f, true, {}}, {"Attack", 1.0f, 30.0f, true, {}}}, {{"Swim", "Swim"}, {"Attack", "Attack"}},
            {{"Swim", "Attack", {{engine::AnimatorCondition::Mode::If, "isAttacking", 0.0f}}}}, "Swim"));
        // Its body and fishCollider are left unset here; OnCreated looks them up, so both
        // components must be on the fish by then.
        auto& fish = root.AddComponent<FishBehaviour>();
        fish.gameConfig = config;
        fish.animationController = &animator;
        auto& feedbacks = root.AddComponent<engine::FeedbackPlayer>();
        feedbacks.AddFeedback<SlapFeedback>();
        fish.feedbacks = &feedbacks;
        // A fat fish pointing along +x: body, tail, fin, eye.
        engine::GameObject& bodyObject = Child(root, "Body", {0.0f, 0.0f});
        // Stretching this child alone turns the 0.4 circle into an ellipse reaching 0.54 along x
        // and 0.32 along y, without distorting tail, fin or eye.
        bodyObject.transform().SetLocalScale({1.35f, 0.8f, 1.0f});
        auto& bodyShape = MiniGameSceneKit::Circle(bodyObject, 0.4f, engine::Color::FromBytes(255, 140, 40), 12);
        engine::GameObject& tail = Child(root, "Tail", {-0.5f, 0.0f});
        Polygon(tail, {{0.1f, 0.0f}, {-0.3f, 0.28f}, {-0.3f, -0.28f}}, engine::Color::FromBytes(230, 110, 30), 11);
        engine::GameObject& fin = Child(root, "Fin", {0.0f, 0.3f});
        Polygon(fin, {{-0.2f, 0.0f}, {0.15f, 0.0f}, {-0.1f, 0.2f}}, engine::Color::FromBytes(230, 110, 30), 11);
        engine::GameObject& eye = Child(root, "Eye", {0.3f, 0.08f});
        MiniGameSceneKit::Circle(eye, 0.08f, engine::Color::FromBytes(255, 255, 255), 13);
        engine::GameObject& pupil = Child(eye, "Pupil", {0.02f, 0.0f});
        MiniGameSceneKit::Circle(pupil, 0.04f, engine::Color::FromBytes(20, 20, 20), 14);
        auto& look = root.AddComponent<FishLook>();
        look.fish = &fish;
        look.body = &bodyShape;
    }};
}

}  // namespace

std::string DeroRuriScene::RecordingPath() {
    return Common::MiniGameSceneKit::BundledRecordingPath("two-players-slapping-fish.json");
}

void DeroRuriScene::Register(DeroRuriSceneSettings settings) {
    Common::MiniGameSceneKit::Register(kSceneName, &Build, std::move(settings));
}

// Takes just the pose input; to set a seed or drop the setup screen, use Register with full
// settings.
void RegisterDeroRuriScene(Lumo::DetectionInputOptions input) {
    Common::MiniGameSceneKit::RegisterOnInput(DeroRuriScene::kSceneName, &DeroRuriScene::Build, std::move(input));
}

// Player 0 is on the left and player 1 on the right throughout, and the arrays for both players
// use the same index.
void DeroRuriScene::Build(engine::Scene& scene, const DeroRuriSceneSettings& settings) {
    using namespace Fizzmoor::Common;
    // Seeding comes first so that draws made while building or playing follow the seed. The test
    // is for presence, so seed 0 counts; without a seed the generator keeps its current state.
    if (settings.randomSeed) engine::Random::InitState(*settings.randomSeed);
    // This rule applies to the layer, not to single fish, so one call also covers fish launched
    // later.
    engine::Physics2D::IgnoreLayerCollision(kFishLayer, kFishLayer);

    MiniGameSceneOptions options;
    options.gameId = GameId::DeroRuri;
    options.logName = "DeroRuri";
    options.input = settings.input;
    options.bundledRecording = RecordingPath();
    options.withSetupScreen = settings.withSetupScreen;
    options.shortRule = LocalizedStringKey::MINIGAME_SHORT_RULE_SLAP_FISH;
    const MiniGameScene kit = MiniGameSceneKit::Build(scene, options);

    auto config = std::make_shared<DeroRuriGameConfig>();
    // Set before the pointer is shared: both launchers hold this same object, so one value sets
    // the pace for both players.
    config->spawnInterval = 2.5f;
    engine::GameObject& arena = scene.CreateGameObject("Arena");

    // The pools: each current carries fallen fish out to its edge.
    for (int player = 0; player < 2; ++player) {
        const float side = player == 0 ? -1.0f : 1.0f;
        engine::GameObject& water = scene.CreateGameObject(player == 0 ? "Water1" : "Water2", &arena);
        // The centre lies 0.5 below the water top, so with a height of 1 the pool fills y 0 to 1
        // and its surface is exactly at kWaterTop.
        water.transform().SetPosition({side * kHalfWidth * 0.5f, kWaterTop - 0.5f, 0.0f});
        water.AddComponent<engine::Rigidbody2D>().SetBodyType(engine::RigidbodyType2D::Kinematic);
        auto& surface = water.AddComponent<engine::BoxCollider2D>();
        surface.SetSize({kHalfWidth, 1.0f});
        surface.SetFriction(0.8f);
        water.AddComponent<WaterFlow>().speed = player == 0 ? 1.5f : -1.5f;
        MiniGameSceneKit::Rectangle(water, {kHalfWidth, 1.0f}, engine::Color::FromBytes(40, 130, 210).WithAlpha(0.75f), 5);
        engine::GameObject& crest = Child(water, "Crest", {0.0f, 0.47f});
        MiniGameSceneKit::Rectangle(crest, {kHalfWidth, 0.08f}, engine::Color::FromBytes(190, 230, 255), 6);
    }
    // Boundaries out of the picture: the edges the water runs to, the bottom and the sky.
    Common::MiniGameSceneKit::StaticBox(scene, arena, "Bottom", {0.0f, -1.5f}, {30.0f, 0.5f}).AddComponent<BoundaryDestructive>();
    Common::MiniGameSceneKit::StaticBox(scene, arena, "Sky", {0.0f, 18.0f}, {30.0f, 0.5f}).AddComponent<BoundaryDestructive>();
    // A wall is centred 0.6 outside the picture and is 0.5 wide, so its inner face is 0.35
    // outside. A fish of radius 0.38 touches it with its centre still 0.03 inside the edge, while
    // there is water under it.
    for (float side : {-1.0f, 1.0f}) {
        Common::MiniGameSceneKit::StaticBox(scene, arena, side < 0 ? "LeftEdge" : "RightEdge", {side * (kHalfWidth + 0.6f), 8.0f}, {0.5f, 22.0f})
            .AddComponent<BoundaryDestructive>();
    }

    engine::GameObject& ruleObject = scene.CreateGameObject("DeroRuriGameRule");
    // The rule's arrays of nests, hands and launchers are empty at this point; the loops below
    // fill them.
    auto& rule = ruleObject.AddComponent<DeroRuriGameRule>();
    rule.gameCore = kit.core;
    rule.sessionController = kit.session;
    rule.gameConfig = config;

    // Heads and hands.
    std::array<engine::CircleCollider2D*, 2> headColliders{};
    for (int player = 0; player < 2; ++player) {
        PoseFollower& follower = *kit.followers[static_cast<size_t>(player)];
        const engine::Color colour = MiniGameSceneKit::PlayerColor(player);
        engine::GameObject& headObject = scene.CreateGameObject(fmt::format("Head{}", player + 1), &arena);
        // FishBehaviour finds heads by this tag to make a newly touchable fish ignore them; an
        // untagged head could be hit by a fish nobody has slapped.
        headObject.SetTag(FishBehaviour::kHeadTag);
        headObject.transform().SetPosition({player == 0 ? -kLauncherX : kLauncherX, 8.3f, 0.0f});
        // Kinematic, so a fish that hits the head cannot push it away; FollowNode moves it through
        // its transform.
        headObject.AddComponent<engine::Rigidbody2D>().SetBodyType(engine::RigidbodyType2D::Kinematic);
        auto& headShape = headObject.AddComponent<engine::CircleCollider2D>();
        headShape.SetRadius(kHeadRadius);
        headColliders[static_cast<size_t>(player)] = &headShape;
        headObject.AddComponent<FollowNode>().node = follower.GetPoseNodeObject(Key::Nose);
        MiniGameSceneKit::Circle(headObject, kHeadRadius, colour.WithAlpha(0.3f), 8);
        auto& head = headObject.AddComponent<HeadNestBehaviour>();
        head.playerIndex = player;
        head.gameConfig = config;
        head.audioSource = kit.audio->soundEffect;
        head.hitSound = SynthTones::Break();
        head.headHitParticleSystem = engine::Prefab{"HeadHit", [](engine::GameObject& root) {
            Particles(root, glm::vec4(0.7f, 0.9f, 1.0f, 1.0f), 24, 4.0f, 0.2f, false);
        }};
        // Looped, so it does not end by itself. At 30 a second with lives of 0.3 to 0.6 s, about 9
        // to 18 particles show at once.
        head.stunnedCircleParticleSystem = engine::Prefab{"Stunned", [](engine::GameObject& root) {
            Particles(root, glm::vec4(1.0f, 0.92f, 0.2f, 1.0f), 30, 0.3f, 0.16f, true);
        }};
        rule.playerHeadNests[static_cast<size_t>(player)] = &head;

        engine::GameObject& handsObject = scene.CreateGameObject(fmt::format("Hands{}", player + 1), &arena);
        auto& hands = handsObject.AddComponent<PlayerHandColliders>();
        hands.playerIndex = player;
        for (Key key : {Key::LeftHand, Key::RightHand}) {
            engine::GameObject& handObject =
                scene.CreateGameObject(key == Key::LeftHand ? "LeftHand" : "RightHand", &handsObject);
            handObject.transform().SetPosition({player == 0 ? -kLauncherX : kLauncherX, 5.0f, 0.0f});
            // FishBehaviour counts a contact as a slap only if the object it resolves to carries a
            // left or right hand label, so a hand without one would merely bounce the fish.
            auto& label = handObject.AddComponent<CustomLabel>();
            label.AddLabel(player == 0 ? Key::Player1 : Key::Player2);
            label.AddLabel(key);
            auto& handBody = handObject.AddComponent<engine::Rigidbody2D>();
            handBody.SetBodyType(engine::RigidbodyType2D::Kinematic);
            auto& handShape = handObject.AddComponent<engine::CircleCollider2D>();
            handShape.SetRadius(kHandRadius);
            auto& hand = handObject.AddComponent<HandCollider>();
            hand.inputNode = follower.GetPoseNodeObject(key);
            hand.mCollider = &handShape;
            hand.mRigidBody = &handBody;
            MiniGameSceneKit::Circle(handObject, kHandRadius, colour, 17);
            engine::GameObject& palm = Child(handObject, "Palm", {0.0f, 0.0f});
            // The palm is only drawn, with radius 0.27; contacts use the full 0.45 circle of the
            // hand.
            MiniGameSceneKit::Circle(palm, kHandRadius * 0.6f, engine::Color::FromBytes(255, 224, 196), 18);
            (key == Key::LeftHand ? hands.leftHandCollider : hands.rightHandCollider) = &hand;
        }
        rule.playerHandColliders[static_cast<size_t>(player)] = &hands;
    }

    // The launchers, in front of each player, just above the water.
    for (int player = 0; player < 2; ++player) {
        engine::GameObject& launcherObject = scene.CreateGameObject(fmt::format("Launcher{}", player + 1), &arena);
        // A fish starting at 2.3 is 1.3 above the water and must climb 0.94 to reach 3.24, where
        // FishBehaviour makes it touchable.
        launcherObject.transform().SetPosition({player == 0 ? -kLauncherX : kLauncherX, kLauncherY, 0.0f});
        auto& launcher = launcherObject.AddComponent<FishSpawnManager>();
        launcher.gameConfig = config;
        launcher.fishTemplate = FishTemplate(config);
        launcher.playerIndex = player;
        // 1 - player picks the other side: launcher 0 gets head 1 and launcher 1 gets head 0.
        launcher.opponentHeadCollider = headColliders[static_cast<size_t>(1 - player)];
        // The hands were assigned in the loop above, so their colliders can be collected only
        // after it.
        for (engine::Collider2D* hand : rule.playerHandColliders[static_cast<size_t>(player)]->GetColliders()) {
            launcher.handColliders.emplace_back(hand);
        }
        rule.spawnManagers[static_cast<size_t>(player)] = &launcher;
    }
}

}  // namespace Fizzmoor::DeroRuri
