/*
 * Builds the two-player claw game on top of the mini-game kit's scene: the machine, two piles of
 * balls, two claws, a net with its sign, a chute and the scoring. A squat launches a claw; the
 * ball it lets go falls through the net and the chute and is destroyed below, after which its pile
 * drops in a new one. Points come from two separate places: the chute gives 1 for a ball with a
 * player's label, and the handler of the net's caught event gives 2 and asks for the next colour.
 * Build does the wiring, with Refs that the callbacks test before use.
 */
#include "minigames/clawsquat/ClawSquatScene.h"

#include "buildingblocks/events/RBEventHandler.h"
#include "buildingblocks/events/RBEventTrigger.h"
#include "buildingblocks/followers/PoseFollower.h"
#include "buildingblocks/posefollowers/TransformFollower.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Scene.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/time/Time.h"
#include "engine/ui/Text.h"
#include "gameruntime/core/PartyGameCore.h"
#include "gameruntime/definitions/ObjectLabel.h"
#include "minigames/clawsquat/ClawBehaviour.h"
#include "minigames/common/FitnessMoveTrigger.h"
#include "minigames/common/MiniGameSceneKit.h"
#include "minigames/common/Net.h"
#include "minigames/common/SynthTones.h"
#include "minigames/common/TwoPlayerPointsRule.h"

#include <fmt/format.h>

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace Fizzmoor::ClawSquat {
namespace {

using Fizzmoor::Common::MiniGameSceneKit;
using Fizzmoor::Common::Net;
using Fizzmoor::Common::ObjectLabel;
using Fizzmoor::Common::SynthTones;
using Fizzmoor::Common::TwoPlayerPointsRule;

// The key is both the label a ball carries and what the net is given to ask for; the colour paints
// the ball and its picture on the sign, so the two match.
struct Kind {
    ObjectLabel::Key key;
    engine::Color color;
};
// Three colours the net asks for; none is a player's colour.
const std::array<Kind, 3> kKinds{{{ObjectLabel::Key::Red, engine::Color::FromBytes(235, 60, 50)},
                                  {ObjectLabel::Key::Green, engine::Color::FromBytes(60, 200, 90)},
                                  {ObjectLabel::Key::Blue, engine::Color::FromBytes(50, 120, 240)}}};
const engine::Color kMetal = engine::Color::FromBytes(170, 175, 190);

// The position is local, so a part made here moves and turns with its parent.
engine::GameObject& Child(engine::GameObject& parent, const char* name, glm::vec2 at) {
    engine::GameObject& child = parent.scene()->CreateGameObject(name, &parent);
    child.transform().SetLocalPosition({at, 0.0f});
    return child;
}

// A turn about z, the axis standing on the 2D plane, so parts rotate within the picture.
glm::quat Turn(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 0.0f, 1.0f)); }

// A ball of the kind's colour with a shine, as the sign over the net shows it.
std::shared_ptr<engine::Sprite> BallPicture(const Kind& kind) {
    constexpr int N = 48;
    auto texture = std::make_shared<engine::Texture>(N, N);
    texture->SetName(fmt::format("claw_ball_{}", static_cast<int>(kind.key)));
    // The middle of the 48 pixel grid is 23.5, between two pixels, which keeps the disc symmetric.
    // Distances are divided by it, so 1 is the edge of the picture; a corner pixel comes to about
    // 1.41 and stays clear.
    const float c = (N - 1) * 0.5f;
    for (int y = 0; y < N; ++y) {
        for (int x = 0; x < N; ++x) {
            const float d = std::hypot(float(x) - c, float(y) - c) / c;
            const float shine = std::hypot(float(x) - c * 0.65f, float(y) - c * 0.65f) / c;
            engine::Color pixel = engine::Color::Clear();
            // Between 0.9 and 1 lies the dark rim, a little over 2 pixels wide. The shine is
            // tested after it and only up to 0.9, so it replaces the ball's colour but not the
            // rim.
            if (d <= 1.0f) pixel = d > 0.9f ? engine::Color::FromBytes(30, 30, 40) : kind.color;
            if (d <= 0.9f && shine < 0.22f) pixel = engine::Color::White();
            texture->SetPixel(x, y, pixel);
        }
    }
    // 48 pixels at 48 / 1.3, about 36.9 per unit, make the picture 1.3 units wide, which fits on
    // the sign's 1.9.
    auto sprite = engine::Sprite::Create(texture, {0.0f, 0.0f, float(N), float(N)}, {0.5f, 0.5f}, float(N) / 1.3f);
    sprite->name = texture->name();
    return sprite;
}

// A ball that falls out of the play area (through the net) is gone.
class Ball : public engine::Component {
public:
    int side = 0;
    void OnFrame() override {
        // At -1.5 the top of the ball is at -1.0, below the chute's lower edge at -0.9, so a ball
        // falling through has met the chute before it goes. Destroying it also empties the pile's
        // Ref, which makes room for a new ball.
        if (transform().position().y < -1.5f) engine::Destroy(&gameObject());
    }
};

// The builder captures kind and side by value, because it runs when a ball is instantiated, after
// this call has returned.
engine::Prefab BallTemplate(const Kind& kind, int side) {
    return engine::Prefab{"Ball", [kind, side](engine::GameObject& root) {
        root.SetTag(Net::kDeliveryTag);
        root.SetLayer(ClawSquatScene::kBallLayer);
        auto& body = root.AddComponent<engine::Rigidbody2D>();
        body.SetMass(0.6f);
        body.SetAngularDrag(0.5f);
        auto& shape = root.AddComponent<engine::CircleCollider2D>();
        shape.SetRadius(ClawSquatScene::kBallRadius);
        shape.SetFriction(0.6f);
        // A new ball carries its colour alone. The player's label comes from the claw that catches
        // it, and without one the chute gives no point.
        root.AddComponent<ObjectLabel>().labels = {kind.key};
        // The dark disc has radius 0.5 and the coloured one over it 0.44, which leaves an outline
        // of 0.06.
        MiniGameSceneKit::Circle(root, ClawSquatScene::kBallRadius, engine::Color::FromBytes(30, 30, 40), 12);
        MiniGameSceneKit::Circle(root, ClawSquatScene::kBallRadius - 0.06f, kind.color, 13);
        engine::GameObject& shine = Child(root, "Shine", {-0.17f, 0.17f});
        MiniGameSceneKit::Circle(shine, 0.11f, engine::Color::White(), 14).segments = 12;
        root.AddComponent<Ball>().side = side;
    }};
}

// Keeps one side's pile at its size: a missing ball drops in from above, of a random colour.
class BallPile : public engine::Component {
public:
    // 0 is the left half, 1 the right. It has to be set before Fill, since Lerp takes the sign of
    // x from it and would put the right pile on the left.
    int side = 0;
    // Seconds between two checks. A check adds at most one ball, so three lost balls need three
    // checks.
    float refillInterval = 0.5f;

    // Puts the balls at the middles of eight equal slots: t runs from 0.0625 to 0.9375, so x from
    // about 2.69 to 8.11 away from the middle. Neighbours are 0.775 apart, less than a ball's
    // width of 1, so every second ball starts 1 higher to avoid an overlap. The lower ones, at
    // 0.85, begin just above the floor's top at 0.3.
    void Fill() {
        for (int i = 0; i < ClawSquatScene::kBallsPerPile; ++i) {
            const float t = (float(i) + 0.5f) / float(ClawSquatScene::kBallsPerPile);
            Drop(Lerp(t), 0.85f + 1.0f * float(i % 2));
        }
    }
    void OnFrame() override {
        wait_ -= engine::Time::deltaTime();
        if (wait_ > 0.0f) return;
        wait_ = refillInterval;
        // Empty Refs must go before the count, or lost balls would still fill the pile. A ball
        // hanging from a claw still exists and counts, so its replacement waits until it has
        // fallen out.
        std::erase_if(balls_, [](const engine::Ref<engine::GameObject>& ball) { return !ball; });
        // The new ball starts 2.92 to 7.88 from the middle, at a height between the pile and the
        // claws' rail at 8.6.
        if (static_cast<int>(balls_.size()) < ClawSquatScene::kBallsPerPile) Drop(Lerp(engine::Random::Range(0.1f, 0.9f)), 5.5f);
    }

private:
    // Maps 0..1 to 2.3..8.5 away from the middle, negative for side 0. The 0.3 kept free at both
    // ends holds a ball of radius 0.5 off the inner wall (up to 1.55) and the machine's side (from
    // 9.6).
    float Lerp(float t) const {
        const float sign = side == 0 ? -1.0f : 1.0f;
        return sign * (ClawSquatScene::kPileInner + 0.3f + t * (ClawSquatScene::kPileOuter - ClawSquatScene::kPileInner - 0.6f));
    }
    void Drop(float x, float y) {
        // Each colour is drawn on its own and nothing evens them out, so a pile can be without the
        // one the net asks for.
        const Kind& kind = kKinds[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(kKinds.size())))];
        balls_.emplace_back(&engine::Instantiate(BallTemplate(kind, side), *gameObject().scene(), glm::vec3(x, y, 0.0f)));
    }

    // The scene owns the balls; these Refs only watch them and turn empty when a ball is destroyed
    // elsewhere.
    std::vector<engine::Ref<engine::GameObject>> balls_;
    float wait_ = 0.0f;
};

// The claw's look: the cable kept over the claw's head and the two fingers, open or closed as
// the claw's animator says.
class ClawLook : public engine::Component {
public:
    engine::Ref<engine::ShapeRenderer> cable;
    engine::Ref<engine::Animator> animator;
    std::array<engine::Ref<engine::GameObject>, 2> fingers{};

    void OnFrame() override {
        if (engine::ShapeRenderer* rope = cable.get()) {
            // The cable's height changes with the drop, and a rectangle grows both ways from its
            // centre. Moving the centre by half the height keeps the lower end at 0.15, just
            // inside the head, whose top is at 0.2: with height 0.6 the centre is at 0.45 and the
            // cable spans 0.15 to 0.75.
            rope->transform().SetLocalPosition({0.0f, 0.15f + rope->size.y * 0.5f, 0.0f});
        }
        // The pose follows the animator's flag afresh each frame; without an animator the claw
        // counts as not closed.
        const bool closed = animator && animator->GetBool(ClawBehaviour::kClawCloseParameter);
        for (size_t i = 0; i < fingers.size(); ++i) {
            if (engine::GameObject* finger = fingers[i].get()) {
                const float sign = i == 0 ? -1.0f : 1.0f;
                finger->transform().SetLocalRotation(Turn(sign * (closed ? 8.0f : -28.0f)));
            }
        }
    }
};

// Under the net: every ball a claw brings scores 1 for that claw's player.
class Chute : public engine::Component {
public:
    engine::Ref<TwoPlayerPointsRule> rule;
    void OnOverlapBegan2D(engine::Collider2D& other) override {
        const ObjectLabel* label = other.gameObject().GetComponentInParent<ObjectLabel>();
        TwoPlayerPointsRule* points = rule.get();
        if (!label || !points) return;
        // The label decides, not the side the ball came from. A ball that got in without being
        // caught has no player's label, gives -1 and scores nothing.
        const int player = label->HasLabel(ObjectLabel::Key::PlayerOne) ? 0 : label->HasLabel(ObjectLabel::Key::PlayerTwo) ? 1 : -1;
        if (player >= 0) points->Award(player, 1, transform().position() + glm::vec3(player == 0 ? -1.5f : 1.5f, 0.8f, 0.0f));
    }
};

engine::Prefab Confetti() {
    return MiniGameSceneKit::ParticleBurstPrefab("Confetti",
                                                 {.color = engine::Color::FromBytes(255, 220, 60),
                                                  .count = 24,
                                                  .lifetime = {0.5f, 1.0f},
                                                  .speed = {2.0f, 5.0f},
                                                  .size = {0.1f, 0.22f},
                                                  .gravity = 0.5f,
                                                  .order = 18},
                                                 1.5);
}

// The controller is there to hold the close flag beside a single Idle state; the fingers are
// turned by ClawLook, which reads the flag itself.
std::shared_ptr<engine::AnimatorController> ClawAnimations() {
    return engine::AnimatorController::Create("Claw", {{ClawBehaviour::kClawCloseParameter, engine::AnimatorControllerParameterType::Bool}},
                                              {}, {{"Idle", "", 1.0f, ""}}, {}, "Idle");
}

ClawBehaviour& MakeClaw(engine::Scene& scene, engine::GameObject& parent, int player, const Fizzmoor::Common::MiniGameScene& kit) {
    const float side = player == 0 ? -1.0f : 1.0f;
    // The middle of the pile's range, 5.4 to the left or right: 0.5 * (2.0 + 8.8).
    const float home = side * 0.5f * (ClawSquatScene::kPileInner + ClawSquatScene::kPileOuter);
    // The point over the player's chest that the claw follows along its rail.
    engine::GameObject& rail = scene.CreateGameObject(player == 0 ? "ClawRail1" : "ClawRail2", &parent);
    rail.transform().SetPosition({home, ClawSquatScene::kRailY, 0.0f});
    auto& follower = rail.AddComponent<Fizzmoor::Common::TransformFollower>();
    follower.inputTransform = kit.followers[size_t(player)]->GetPoseNodeObject(Fizzmoor::Common::CustomLabel::Key::Chest);
    // Only the chest's x is followed. With y and z locked the rail point keeps its height, so the
    // player's going down in a squat does not lower it.
    follower.lockY = true;
    follower.lockZ = true;
    follower.clampX = true;
    // Inner and outer limits swap on the left so that minX stays below maxX: -8.4 to -2.4 for the
    // first player, 2.4 to 8.4 for the second.
    follower.minX = player == 0 ? -ClawSquatScene::kPileOuter + 0.4f : ClawSquatScene::kPileInner + 0.4f;
    follower.maxX = player == 0 ? -ClawSquatScene::kPileInner - 0.4f : ClawSquatScene::kPileOuter - 0.4f;
    engine::GameObject& dropoff = scene.CreateGameObject(player == 0 ? "Dropoff1" : "Dropoff2", &parent);
    dropoff.transform().SetPosition({side * ClawSquatScene::kDropoffX, ClawSquatScene::kRailY, 0.0f});

    engine::GameObject& object = scene.CreateGameObject(player == 0 ? "Claw1" : "Claw2", &parent);
    object.SetLayer(ClawSquatScene::kClawLayer);
    object.transform().SetPosition({home, ClawSquatScene::kRailY, 0.0f});
    // Kinematic, so neither gravity nor the balls can move the claw, only its own code.
    object.AddComponent<engine::Rigidbody2D>().SetBodyType(engine::RigidbodyType2D::Kinematic);
    // A trigger reports the touch without pushing the ball away first. Body and collider must be
    // on the object before ClawBehaviour is added, as it takes both from there at creation.
    auto& grip = object.AddComponent<engine::CircleCollider2D>();
    grip.SetRadius(0.42f);
    grip.SetOffset({0.0f, -0.2f});
    grip.SetIsTrigger(true);
    grip.SetEnabled(false);  // until the first drop
    auto& animator = object.AddComponent<engine::Animator>();
    animator.SetController(ClawAnimations());

    engine::GameObject& head = Child(object, "Head", {0.0f, 0.05f});
    MiniGameSceneKit::Rectangle(head, {0.8f, 0.3f}, MiniGameSceneKit::PlayerColor(player), 16);
    engine::GameObject& cableObject = Child(object, "Cable", {0.0f, 0.6f});
    auto& cable = MiniGameSceneKit::Rectangle(cableObject, {0.1f, 0.6f}, kMetal, 15);
    auto& look = object.AddComponent<ClawLook>();
    look.cable = &cable;
    look.animator = &animator;
    for (int i = 0; i < 2; ++i) {
        const float sign = i == 0 ? -1.0f : 1.0f;
        // The pivot sits at the finger's upper end, and the bar hangs 0.3 below it, half its
        // length, so turning the pivot swings the finger from the top.
        engine::GameObject& pivot = Child(object, i == 0 ? "FingerLeft" : "FingerRight", {sign * 0.3f, -0.05f});
        engine::GameObject& finger = Child(pivot, "Finger", {0.0f, -0.3f});
        MiniGameSceneKit::Rectangle(finger, {0.12f, 0.6f}, kMetal, 16);
        look.fingers[size_t(i)] = &pivot;
    }

    auto& claw = object.AddComponent<ClawBehaviour>();
    claw.transformFollower = &follower;
    claw.spriteRenderer = &cable;
    claw.dropoffLocation = &dropoff;
    claw.animator = &animator;
    claw.playerKey = player == 0 ? ObjectLabel::Key::PlayerOne : ObjectLabel::Key::PlayerTwo;
    claw.onLower.Add([player] { engine::LogInfo(fmt::format("ClawSquat: player {} drops the claw", player + 1)); });
    claw.onHitObject.Add([player] {
        engine::LogInfo(fmt::format("ClawSquat: player {} grabs a ball", player + 1));
        engine::AudioSource::PlayClipAtPoint(SynthTones::Hit(), {0.0f, 5.0f, -10.0f}, 0.6f);
    });
    return claw;
}

Net& MakeNet(engine::Scene& scene, engine::GameObject& parent, const Fizzmoor::Common::MiniGameScene& kit) {
    engine::GameObject& object = scene.CreateGameObject("Net", &parent);
    object.transform().SetPosition({0.0f, 1.3f, 0.0f});
    // The mouth spans y 0.9 to 1.7 and reaches 1.2 to each side. A ball let go at the drop-off
    // point, 0.6 from the middle, reaches 1.1 and so falls inside it.
    auto& mouth = object.AddComponent<engine::BoxCollider2D>();
    mouth.SetSize({2.4f, 0.8f});
    mouth.SetIsTrigger(true);
    // The net: a rim and a mesh of strings.
    engine::GameObject& rim = Child(object, "Rim", {0.0f, 0.45f});
    MiniGameSceneKit::Rectangle(rim, {2.7f, 0.14f}, engine::Color::FromBytes(240, 240, 245), 11);
    for (int i = 0; i < 7; ++i) {
        engine::GameObject& string = Child(object, "String", {-1.2f + 0.4f * float(i), -0.35f});
        MiniGameSceneKit::Rectangle(string, {0.05f, 1.5f}, engine::Color(1.0f, 1.0f, 1.0f, 0.7f), 10);
    }
    // Each lower string is 0.3 shorter (2.5, 2.2, 1.9), which narrows the mesh towards the bottom.
    for (int i = 0; i < 3; ++i) {
        engine::GameObject& string = Child(object, "Knot", {0.0f, 0.05f - 0.45f * float(i)});
        MiniGameSceneKit::Rectangle(string, {2.5f - 0.3f * float(i), 0.05f}, engine::Color(1.0f, 1.0f, 1.0f, 0.7f), 10);
    }
    // The sign over the net with the colour it asks for.
    engine::GameObject& sign = scene.CreateGameObject("Sign", &parent);
    sign.transform().SetPosition({0.0f, 4.4f, 0.0f});
    MiniGameSceneKit::Rectangle(sign, {1.9f, 1.9f}, engine::Color::FromBytes(250, 250, 250), 10);
    engine::GameObject& post = Child(sign, "Post", {0.0f, -1.65f});
    MiniGameSceneKit::Rectangle(post, {0.12f, 1.4f}, kMetal, 9);
    engine::GameObject& hintObject = Child(sign, "Hint", {0.0f, 0.0f});
    auto& hint = hintObject.AddComponent<engine::SpriteRenderer>();
    hint.sortingOrder = 11;

    auto& net = object.AddComponent<Net>();
    // The net gets its colours from the same table the piles draw from, so it is not given one
    // that no ball can have.
    for (const Kind& kind : kKinds) net.objects.push_back({kind.key, BallPicture(kind)});
    net.mCollider = &mouth;
    net.hintRenderer = &hint;
    net.popScore = Confetti();
    net.onWrongItem.Add([] {
        engine::LogInfo("ClawSquat: a ball of another colour in the net");
        engine::AudioSource::PlayClipAtPoint(SynthTones::Tie(), {0.0f, 1.0f, -10.0f}, 0.5f);
    });
    (void)kit;
    return net;
}

}  // namespace

std::string ClawSquatScene::RecordingPath() { return MiniGameSceneKit::BundledRecordingPath("two-players-claw-squats.json"); }

void ClawSquatScene::Register(ClawSquatSceneSettings settings) { MiniGameSceneKit::Register(kSceneName, &Build, std::move(settings)); }

void RegisterClawSquatScene(Lumo::DetectionInputOptions input) {
    MiniGameSceneKit::RegisterOnInput(ClawSquatScene::kSceneName, &ClawSquatScene::Build, std::move(input));
}

void ClawSquatScene::Build(engine::Scene& scene, const ClawSquatSceneSettings& settings) {
    using namespace Fizzmoor::Common;
    // Seeding has to come first: the piles already draw their colours during Build, and those
    // would otherwise differ between runs with the same seed.
    if (settings.randomSeed) engine::Random::InitState(*settings.randomSeed);

    MiniGameSceneOptions options;
    options.gameId = GameId::ClawSquat;
    options.logName = "ClawSquat";
    options.input = settings.input;
    options.bundledRecording = RecordingPath();
    options.withSetupScreen = settings.withSetupScreen;
    options.shortRule = LocalizedStringKey::MINIGAME_SHORT_RULE_CLAW_SQUAT;
    // The kit is built before the rest because the rule, claws, squat triggers and event handlers
    // take the core, session, followers, detection and channel from it.
    const MiniGameScene kit = MiniGameSceneKit::Build(scene, options);

    engine::GameObject& ruleObject = scene.CreateGameObject("ClawSquatRule");
    auto& rule = ruleObject.AddComponent<TwoPlayerPointsRule>();
    rule.gameCore = kit.core;
    rule.sessionController = kit.session;
    rule.logName = "ClawSquat";

    engine::GameObject& arena = scene.CreateGameObject("Arena");
    const engine::Color ground = engine::Color::FromBytes(120, 90, 160);
    // Two floors with the net's opening between them, walls that keep the piles out of the net,
    // and the sides of the machine.
    for (int player = 0; player < 2; ++player) {
        const float side = player == 0 ? -1.0f : 1.0f;
        // The floor runs from 1.3 to 9.7 away from the middle, so the two leave an opening 2.6
        // wide. The wall beside it reaches up to 2.6, higher than the net's rim, so balls do not
        // simply roll in.
        engine::GameObject& floor = MiniGameSceneKit::StaticBox(scene, arena, "Floor", {side * 5.5f, 0.15f}, {8.4f, 0.3f});
        MiniGameSceneKit::Rectangle(floor, {8.4f, 0.3f}, ground, 6);
        engine::GameObject& wall = MiniGameSceneKit::StaticBox(scene, arena, "Wall", {side * 1.45f, 1.3f}, {0.2f, 2.6f});
        MiniGameSceneKit::Rectangle(wall, {0.2f, 2.6f}, ground, 6);
        engine::GameObject& outer = MiniGameSceneKit::StaticBox(scene, arena, "Side", {side * 9.7f, 5.4f}, {0.2f, 10.8f});
        (void)outer;
    }
    engine::GameObject& railLook = scene.CreateGameObject("Rail", &arena);
    railLook.transform().SetPosition({0.0f, 9.85f, 0.0f});
    MiniGameSceneKit::Rectangle(railLook, {19.2f, 0.18f}, kMetal, 9);

    Net& net = MakeNet(scene, arena, kit);
    engine::GameObject& chuteObject = MiniGameSceneKit::StaticBox(scene, arena, "Chute", {0.0f, -0.6f}, {2.6f, 0.6f});
    // The box is as wide as the opening. As a trigger it lets balls fall on through to the height
    // where they are destroyed; a solid one would hold them up under the net.
    chuteObject.GetComponent<engine::BoxCollider2D>()->SetIsTrigger(true);
    chuteObject.AddComponent<Chute>().rule = &rule;
    std::array<ClawBehaviour*, 2> claws{};
    for (int player = 0; player < 2; ++player) claws[size_t(player)] = &MakeClaw(scene, arena, player, kit);
    // Each claw needs the other's collider, so this has to wait until both are made.
    claws[0]->otherClawCollider = claws[1]->GetComponent<engine::Collider2D>();
    claws[1]->otherClawCollider = claws[0]->GetComponent<engine::Collider2D>();

    for (int player = 0; player < 2; ++player) {
        // A squat drops the player's claw while the game is on.
        engine::GameObject& squatObject = scene.CreateGameObject(fmt::format("Squat{}", player + 1), &ruleObject);
        auto& squat = squatObject.AddComponent<FitnessMoveTrigger>();
        squat.detectionManager = kit.detection;
        squat.moveType = Lumo::FitnessMoveType::Squat;
        squat.playerIndex = player;
        squat.onMove.Add([claw = engine::Ref<ClawBehaviour>(claws[size_t(player)]), ruleRef = engine::Ref<TwoPlayerPointsRule>(&rule)] {
            // Squats outside play stop here, and LaunchClaw ignores those made before the claw is
            // Ready again; neither kind is saved up for later.
            if (claw && ruleRef && ruleRef->isPlaying()) claw->LaunchClaw();
        });

        // A right catch goes over the bus: a point for the catcher, and the net asks for another colour.
        engine::GameObject& triggerObject = scene.CreateGameObject(player == 0 ? "Player1Caught" : "Player2Caught", &net.gameObject());
        auto& trigger = triggerObject.AddComponent<RBEventTrigger>();
        trigger.publishChannel = kit.core->gameEventChannel;
        // Both players' events share one channel, so this id must equal the one the handler below
        // accepts. A mismatch would cost the catcher the 2 points and leave the net asking for the
        // same colour.
        trigger.gameEvent->eventId = player == 0 ? kPlayer1CaughtEvent : kPlayer2CaughtEvent;
        trigger.gameEvent->type = TriggerType::Custom;
        (player == 0 ? net.player1CaughtObjectTrigger : net.player2CaughtObjectTrigger) = &trigger;
        auto& handler = triggerObject.AddComponent<RBEventHandler>();
        handler.gameEventChannel = kit.core->gameEventChannel;
        handler.acceptedEvents = {player == 0 ? kPlayer1CaughtEvent : kPlayer2CaughtEvent};
        handler.reactionType = ReactionType::Custom;
        // There is one net for both players, so a right catch by either changes the colour for
        // both.
        handler.customResponse.Add([player, netRef = engine::Ref<Net>(&net), ruleRef = engine::Ref<TwoPlayerPointsRule>(&rule)](
                                       const std::shared_ptr<RBEvent>&) {
            if (!netRef || !ruleRef) return;
            // The asked colour is worth 3 with the chute's point.
            ruleRef->Award(player, 2, netRef->transform().position() + glm::vec3(0.0f, 1.5f, 0.0f));
            engine::AudioSource::PlayClipAtPoint(SynthTones::Win(), {0.0f, 1.0f, -10.0f}, 0.6f);
            netRef->SetNextObject();
        });

        engine::GameObject& pileObject = scene.CreateGameObject(player == 0 ? "Pile1" : "Pile2", &arena);
        auto& pile = pileObject.AddComponent<BallPile>();
        pile.side = player;
        pile.Fill();
    }

    // "Catch this!" over the sign, in the language of the game.
    auto& label = MiniGameSceneKit::UiElement(scene, *kit.hud, "CatchThis", {0.5f, 0.0f}, {0.0f, 545.0f}, {520.0f, 70.0f});
    engine::ui::Text& text = MiniGameSceneKit::UiText(label.gameObject(), "", 46.0f, {1.0f, 1.0f, 1.0f, 1.0f});
    // The label starts empty and looks its text up again with each state the core reports, which
    // picks up the language in use at that time. The subscription ends with the text object.
    kit.core->state.Subscribe([textRef = engine::Ref<engine::ui::Text>(&text)](const GameState&) {
        if (textRef) textRef->SetText(LocalizedStringKey::MINIGAME_CLAW_SQUAT_CATCH_THIS.GetLocalizedString());
    }).AddTo(text.destroyCancellationToken());
}

}  // namespace Fizzmoor::ClawSquat
