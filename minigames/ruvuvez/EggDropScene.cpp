/*
 * Builds the egg game's scene in code: belts first, then boundaries, chickens and last the rule
 * that ties them together. The order matters because the egg templates copy the list of belt
 * colliders, and the rule needs the belts, the bottom boundary and the core already made. Eggs and
 * baskets aren't created here but described as prefabs whose build functions run at each spawn, so
 * they capture what they need by value. Tags and labels steer what happens later: the egg tag lets
 * eggs pass the middle wall, and player keys tell the rule who lost an egg.
 */
#include "minigames/ruvuvez/EggDropScene.h"

#include "buildingblocks/followers/PoseFollower.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/render/TextRenderer.h"
#include "engine/storage/AppPaths.h"
#include "gameruntime/definitions/CustomLabel.h"
#include "minigames/common/BoundaryDestructive.h"
#include "minigames/common/ConveyorBelt.h"
#include "minigames/common/MiniGameSceneKit.h"
#include "minigames/common/SynthTones.h"
#include "minigames/ruvuvez/BasketBonusModeExtensions.h"
#include "minigames/ruvuvez/ChickenBehaviour.h"
#include "minigames/ruvuvez/ChickenLayTrigger.h"
#include "minigames/ruvuvez/EggDropBasketBehaviour.h"
#include "minigames/ruvuvez/EggDropGameRule.h"

#include <fmt/format.h>

namespace Fizzmoor::EggDrop {
namespace {

using Fizzmoor::Common::CustomLabel;
using Fizzmoor::Common::MiniGameSceneKit;
using Fizzmoor::Common::SynthTones;
using Key = CustomLabel::Key;

constexpr float kHalfWidth = MiniGameSceneKit::kWorldWidth * 0.5f;
constexpr float kBeltGap = 0.35f;  // between a belt's end and the middle
constexpr float kBeltThickness = 0.35f;
// The physical radius; the drawn shell is 0.04 larger and the white 0.01 smaller, which leaves a
// ring 0.05 wide in the player's colour.
constexpr float kEggRadius = 0.2f;

// Shows which way the chicken faces: its face while at the front, its tail feathers while turned.
class ChickenLook : public engine::Component {
public:
    engine::Ref<ChickenBehaviour> chicken;
    engine::Ref<engine::GameObject> face;
    engine::Ref<engine::GameObject> tail;

    void OnFrame() override {
        if (!chicken) return;
        // Read again each frame from isTurnedBack, so the pictures follow the behaviour's state
        // rather than the animator's, and face and tail stay opposites.
        if (face) face->SetActive(!chicken->isTurnedBack);
        if (tail) tail->SetActive(chicken->isTurnedBack);
    }
};

// Front -> (TurnToBack) Turn -> Back; Back -> (LayEgg) Lay -> Back; Back ends with "TurnBackIdle"
// and, with TurnToBack cleared, faces the front again. Lay sends "SpawnEgg" early in its clip.
std::shared_ptr<engine::AnimatorController> ChickenAnimations() {
    using engine::AnimatorCondition;
    // States are linked by their names, so a rename has to be made in every list here and in the
    // start state together. TurnToBack is a Bool because it has to hold while the chicken stays
    // turned; LayEgg is a Trigger, so one request is used up by one Lay.
    return engine::AnimatorController::Create(
        "Chicken",
        {{"TurnToBack", engine::AnimatorControllerParameterType::Bool},
         {"LayEgg", engine::AnimatorControllerParameterType::Trigger}},
        {{"Front", 1.0f, 30.0f, true, {}},
         {"Turn", 0.15f, 30.0f, false, {}},
         {"Back", 1.4f, 30.0f, false, {{"TurnBackIdle", 1.35f}}},
         {"Lay", 0.5f, 30.0f, false, {{"SpawnEgg", 0.1f}}}},
        {{"Front", "Front"}, {"Turn", "Turn"}, {"Back", "Back"}, {"Lay", "Lay"}},
        {{"Front", "Turn", {{AnimatorCondition::Mode::If, "TurnToBack", 0.0f}}},
         {"Turn", "Back", {}, true, 1.0f},
         {"Back", "Lay", {{AnimatorCondition::Mode::If, "LayEgg", 0.0f}}},
         {"Lay", "Back", {}, true, 1.0f, true},
         {"Back", "Front", {{AnimatorCondition::Mode::IfNot, "TurnToBack", 0.0f}}}},
        "Front");
}

engine::GameObject& Child(engine::GameObject& parent, const char* name, glm::vec2 at) {
    engine::GameObject& child = parent.scene()->CreateGameObject(name, &parent);
    // The position is in the parent's space, so a scaled parent also moves and stretches its
    // children: the egg's white becomes an oval because its shell is one.
    child.transform().SetLocalPosition({at, 0.0f});
    return child;
}

engine::Prefab EggTemplate(int player, std::vector<engine::Ref<engine::Collider2D>> belts) {
    // The function runs at each instantiation, after the scene is built, so player and the belt
    // references are captured by copy.
    return engine::Prefab{"Egg", [player, belts](engine::GameObject& root) {
        // The wall at the belts' end ignores this tag, so a loose egg touching it isn't removed
        // there.
        root.SetTag(EggDropBasketBehaviour::eggTag);
        auto& body = root.AddComponent<engine::Rigidbody2D>();
        body.SetMass(0.2f);
        auto& shape = root.AddComponent<engine::CircleCollider2D>();
        shape.SetRadius(kEggRadius);
        shape.SetFriction(0.8f);
        // Eggs fall through the belts: only a basket stops them.
        for (const engine::Ref<engine::Collider2D>& belt : belts) {
            // Ignoring works on a pair of colliders, so it is repeated for every new egg with both
            // belts. A belt that is gone is skipped.
            if (belt) engine::Physics2D::IgnoreCollision(shape, *belt);
        }
        // No key is set here; without Player1 or Player2 on it a lost egg would cost nobody money.
        root.AddComponent<CustomLabel>();
        engine::GameObject& shell = Child(root, "Shell", {0.0f, 0.0f});
        // Only the picture is stretched, to 0.24 by 0.30 in half sizes; the collider on the root
        // stays a circle.
        shell.transform().SetLocalScale({1.0f, 1.25f, 1.0f});
        MiniGameSceneKit::Circle(shell, kEggRadius + 0.04f, MiniGameSceneKit::PlayerColor(player), 11);
        engine::GameObject& white = Child(shell, "White", {0.0f, 0.0f});
        MiniGameSceneKit::Circle(white, kEggRadius - 0.01f, engine::Color::FromBytes(252, 248, 236), 12);
    }};
}

// A basket: a floor and two walls that ride the belt, a catch area inside, the number it asks for
// above it. Gold baskets are tinted by their bonus when their description comes.
engine::Prefab BasketTemplate(bool gold, std::shared_ptr<engine::AudioClip> filled, std::shared_ptr<engine::AudioClip> empty) {
    return engine::Prefab{gold ? "GoldBasket" : "Basket", [gold, filled, empty](engine::GameObject& root) {
        root.SetTag("Basket");
        auto& body = root.AddComponent<engine::Rigidbody2D>();
        body.SetMass(1.0f);
        // Without this an egg landing on one side could tip the basket and spill it.
        body.SetFreezeRotation(true);
        const engine::Color weave = gold ? engine::Color::FromBytes(232, 184, 40) : engine::Color::FromBytes(160, 104, 52);
        const engine::Color rim = gold ? engine::Color::FromBytes(255, 226, 120) : engine::Color::FromBytes(110, 68, 30);
        engine::GameObject& floor = Child(root, "Floor", {0.0f, -0.26f});
        auto& floorShape = floor.AddComponent<engine::BoxCollider2D>();
        floorShape.SetSize({1.0f, 0.08f});
        floorShape.SetFriction(1.0f);
        for (float side : {-1.0f, 1.0f}) {
            // Inner faces lie at 0.44 on either side, an opening of 0.88. At basket scales from
            // 1.35 to 2.15 that is about 1.19 to 1.89 units, well over the egg's 0.4.
            engine::GameObject& wall = Child(root, side < 0 ? "LeftWall" : "RightWall", {side * 0.47f, -0.02f});
            wall.AddComponent<engine::BoxCollider2D>().SetSize({0.06f, 0.5f});
        }
        auto& area = root.AddComponent<engine::BoxCollider2D>();
        // The area reaches 0.42 to each side and from -0.24 to 0.12 in height, so it stays inside
        // the walls and below the rim: an egg has to drop past the rim to touch it.
        area.SetSize({0.84f, 0.36f});
        area.SetOffset({0.0f, -0.06f});
        area.SetIsTrigger(true);
        // The picture: a woven trapezoid with a rim.
        engine::GameObject& picture = Child(root, "Picture", {0.0f, 0.0f});
        auto& sides = picture.AddComponent<engine::ShapeRenderer>();
        sides.shape = engine::ShapeKind::Polygon;
        sides.points = {{-0.5f, 0.22f}, {-0.4f, -0.3f}, {0.4f, -0.3f}, {0.5f, 0.22f}};
        sides.color = weave;
        sides.sortingOrder = 10;
        engine::GameObject& rimObject = Child(root, "Rim", {0.0f, 0.22f});
        MiniGameSceneKit::Rectangle(rimObject, {1.06f, 0.07f}, rim, 13);
        for (float x : {-0.25f, 0.0f, 0.25f}) {
            engine::GameObject& strand = Child(picture, "Strand", {x, -0.04f});
            MiniGameSceneKit::Rectangle(strand, {0.04f, 0.48f}, rim.WithAlpha(0.6f), 13);
        }
        engine::GameObject& countObject = Child(root, "Count", {0.0f, 0.5f});
        auto& count = countObject.AddComponent<engine::TextRenderer>();
        // Matches the default targetContentsN of 1. The text is 44 pixels at 110 per unit, so
        // about 0.4 units high before the basket's own scale.
        count.text = "1";
        count.style.font = "DejaVuSans-Bold";
        count.style.fontSize = 44;
        count.style.color = engine::Color::FromBytes(225, 40, 40);
        count.style.alignment = engine::TextAlignment::Center;
        count.style.verticalAlignment = engine::TextVerticalAlignment::Middle;
        count.pixelsPerUnit = 110.0f;
        count.sortingOrder = 14;

        auto& basket = root.AddComponent<EggDropBasketBehaviour>();
        basket.mCollider = &area;
        basket.mCountText = &count;
        basket.hasContentsAudioClip = filled;
        basket.noContentsAudioClip = empty;
        if (gold) {
            // Medium pink-gold, High green-gold, as the bonus tints say.
            struct Tint : engine::Component {
                engine::Ref<EggDropBasketBehaviour> basket;
                engine::Ref<engine::ShapeRenderer> shape;
                // Reads the bonus from the basket's config, so SetConfig has to run before this
                // does; with the default None it would mix in that mode's tint instead.
                void OnStarted() override {
                    if (!basket || !shape) return;
                    const engine::Color tint = BasketBonusModeExtensions::GetTintColor(basket->config.bonusBasketMode);
                    // The mean of weave and tint, channel by channel: a red of 0.9 with a tint of
                    // 0.5 gives 0.7. Rim and strands keep their gold, and alpha is set to 1.
                    shape->color = engine::Color(0.5f * (shape->color.r + tint.r), 0.5f * (shape->color.g + tint.g),
                                                 0.5f * (shape->color.b + tint.b), 1.0f);
                }
            };
            auto& tint = root.AddComponent<Tint>();
            tint.basket = &basket;
            tint.shape = &sides;
        }
    }};
}

ChickenBehaviour& Chicken(engine::Scene& scene, engine::GameObject& parent, int player, engine::Prefab egg) {
    // Player one is on the left. The same choice by player below mirrors face, eye and beak, so
    // that both chickens look toward the middle.
    const float x = player == 0 ? -EggDropScene::kChickenX : EggDropScene::kChickenX;
    engine::GameObject& root = scene.CreateGameObject(player == 0 ? "Chicken1" : "Chicken2", &parent);
    root.transform().SetPosition({x, EggDropScene::kChickenY, 0.0f});
    auto& animator = root.AddComponent<engine::Animator>();
    animator.SetController(ChickenAnimations());
    auto& chicken = root.AddComponent<ChickenBehaviour>();
    chicken.animator = &animator;
    chicken.eggTemplate = std::move(egg);
    chicken.playerKey = player == 0 ? Key::Player1 : Key::Player2;
    chicken.layEggSFX = SynthTones::Tick();
    // Eggs appear 0.75 below the chicken at y 8.45, just under the perch, which is a picture
    // without a collider, and fall 6.85 units to the belt's middle line.
    chicken.eggSpawnTransform = &Child(root, "EggPoint", {0.0f, -0.75f});

    // Perch, body, wing, feet; the face or the tail on top.
    engine::GameObject& perch = Child(root, "Perch", {0.0f, -0.62f});
    MiniGameSceneKit::Rectangle(perch, {1.6f, 0.12f}, MiniGameSceneKit::PlayerColor(player), 8);
    engine::GameObject& bodyObject = Child(root, "Body", {0.0f, 0.0f});
    bodyObject.transform().SetLocalScale({1.15f, 1.0f, 1.0f});
    MiniGameSceneKit::Circle(bodyObject, 0.55f, engine::Color::FromBytes(250, 250, 246), 9);
    engine::GameObject& wing = Child(root, "Wing", {0.08f, -0.08f});
    wing.transform().SetLocalScale({1.3f, 0.8f, 1.0f});
    MiniGameSceneKit::Circle(wing, 0.26f, engine::Color::FromBytes(226, 222, 212), 10);
    engine::GameObject& face = Child(root, "Face", {player == 0 ? 0.45f : -0.45f, 0.4f});
    MiniGameSceneKit::Circle(face, 0.3f, engine::Color::FromBytes(250, 250, 246), 10);
    engine::GameObject& comb = Child(face, "Comb", {0.0f, 0.3f});
    MiniGameSceneKit::Circle(comb, 0.13f, engine::Color::FromBytes(226, 40, 40), 9);
    engine::GameObject& eye = Child(face, "Eye", {player == 0 ? 0.08f : -0.08f, 0.06f});
    MiniGameSceneKit::Circle(eye, 0.05f, engine::Color::FromBytes(20, 20, 20), 11);
    engine::GameObject& beak = Child(face, "Beak", {0.0f, 0.0f});
    auto& beakShape = beak.AddComponent<engine::ShapeRenderer>();
    beakShape.shape = engine::ShapeKind::Polygon;
    const float dir = player == 0 ? 1.0f : -1.0f;
    beakShape.points = {{0.22f * dir, 0.05f}, {0.48f * dir, -0.04f}, {0.22f * dir, -0.11f}};
    beakShape.color = engine::Color::FromBytes(245, 160, 30);
    beakShape.sortingOrder = 11;
    engine::GameObject& tail = Child(root, "Tail", {0.0f, 0.45f});
    for (int i = -1; i <= 1; ++i) {
        engine::GameObject& feather = Child(tail, "Feather", {0.2f * i, 0.1f});
        feather.transform().SetLocalScale({0.5f, 1.4f, 1.0f});
        MiniGameSceneKit::Circle(feather, 0.2f, engine::Color::FromBytes(236, 232, 222), 11);
    }
    // Matches the animator's start in Front; from then on ChickenLook switches it.
    tail.SetActive(false);
    auto& look = root.AddComponent<ChickenLook>();
    look.chicken = &chicken;
    look.face = &face;
    look.tail = &tail;
    return chicken;
}

}  // namespace

std::string EggDropScene::RecordingPath() {
    return Common::MiniGameSceneKit::BundledRecordingPath("two-players-laying-eggs.json");
}

void EggDropScene::Register(EggDropSceneSettings settings) {
    Common::MiniGameSceneKit::Register(kSceneName, &Build, std::move(settings));
}

void RegisterEggDropScene(Lumo::DetectionInputOptions input) {
    Common::MiniGameSceneKit::RegisterOnInput(EggDropScene::kSceneName, &EggDropScene::Build, std::move(input));
}

void EggDropScene::Build(engine::Scene& scene, const EggDropSceneSettings& settings) {
    using namespace Fizzmoor::Common;
    // Seeded before anything is built, so that later draws, basket descriptions and delays
    // included, repeat from run to run. Without a seed the generator is left as it is.
    if (settings.randomSeed) engine::Random::InitState(*settings.randomSeed);

    MiniGameSceneOptions options;
    options.gameId = GameId::EggDrop;
    options.logName = "EggDrop";
    options.input = settings.input;
    options.bundledRecording = RecordingPath();
    options.withSetupScreen = settings.withSetupScreen;
    options.shortRule = LocalizedStringKey::MINIGAME_SHORT_RULE_EGG_DROP;
    const MiniGameScene kit = MiniGameSceneKit::Build(scene, options);

    engine::GameObject& arena = scene.CreateGameObject("Arena");
    // The belts, each on a kinematic body, with rollers drawn under the band.
    std::array<ConveyorBelt*, 2> belts{};
    std::vector<engine::Ref<engine::Collider2D>> beltColliders;
    const float beltLength = kHalfWidth - kBeltGap;
    for (int player = 0; player < 2; ++player) {
        // A belt runs from the world's edge to 0.35 short of the middle: its centre lies at 0.35
        // plus half the length, so the inner end is at 0.35 on either side.
        const float centre = (player == 0 ? -1.0f : 1.0f) * (kBeltGap + beltLength * 0.5f);
        engine::GameObject& beltObject = scene.CreateGameObject(player == 0 ? "Belt1" : "Belt2", &arena);
        beltObject.transform().SetPosition({centre, kBeltY, 0.0f});
        // Kinematic, so landing baskets can't push the belt down.
        beltObject.AddComponent<engine::Rigidbody2D>().SetBodyType(engine::RigidbodyType2D::Kinematic);
        auto& band = beltObject.AddComponent<engine::BoxCollider2D>();
        band.SetSize({beltLength, kBeltThickness});
        band.SetFriction(1.0f);
        // Collected for the egg templates, which copy the list; both belts have to be in it before
        // the chickens are made.
        beltColliders.emplace_back(&band);
        MiniGameSceneKit::Rectangle(beltObject, {beltLength, kBeltThickness}, engine::Color::FromBytes(58, 62, 72), 5);
        engine::GameObject& edge = Child(beltObject, "Edge", {0.0f, kBeltThickness * 0.5f - 0.03f});
        MiniGameSceneKit::Rectangle(edge, {beltLength, 0.06f}, MiniGameSceneKit::PlayerColor(player), 6);
        for (int i = 0; i < 9; ++i) {
            // Nine rollers with eight equal gaps: the first sits 0.5 inside the left end, the
            // last, i = 8, 0.5 inside the right end.
            engine::GameObject& roller = Child(beltObject, "Roller", {-beltLength * 0.5f + 0.5f + i * (beltLength - 1.0f) / 8.0f, -0.05f});
            MiniGameSceneKit::Circle(roller, 0.1f, engine::Color::FromBytes(150, 156, 168), 7);
        }
        auto& belt = beltObject.AddComponent<ConveyorBelt>();
        belt.easing = ConveyorVelocityEasing::EaseInOutSine;
        belt.mAudioPlayer = &beltObject.AddComponent<engine::AudioSource>();
        belt.mAudioPlayer->SetVolume(0.15f);
        belt.loopingBgSound = SynthTones::Tick();
        belts[static_cast<size_t>(player)] = &belt;
    }
    // The end of both belts: a wall in the middle that takes the baskets and lets eggs fall.
    engine::GameObject& end = Common::MiniGameSceneKit::StaticBox(scene, arena, "BeltEnd", {0.0f, 3.0f}, {0.3f, 6.0f});
    // The wall reaches 0.15 to each side. The smallest basket is 1.35 wide and touches it with its
    // centre at 0.825, still over the belt, which ends at 0.35, so it is taken before it could
    // drop into the gap.
    end.AddComponent<BoundaryDestructive>().ignoredTags = {EggDropBasketBehaviour::eggTag};
    MiniGameSceneKit::Rectangle(end, {0.16f, 6.0f}, engine::Color(1.0f, 1.0f, 1.0f, 0.4f), 4);
    // The bottom, below the picture, and the sides and top well outside it.
    engine::GameObject& bottom = Common::MiniGameSceneKit::StaticBox(scene, arena, "Bottom", {0.0f, -1.0f}, {30.0f, 0.5f});
    // The rule listens to this boundary alone, so an egg lost here costs money, while the side
    // edges below remove without a penalty.
    auto& bottomBoundary = bottom.AddComponent<BoundaryDestructive>();
    for (float side : {-1.0f, 1.0f}) {
        Common::MiniGameSceneKit::StaticBox(scene, arena, side < 0 ? "LeftEdge" : "RightEdge", {side * (kHalfWidth + 1.5f), 5.0f}, {0.5f, 20.0f})
            .AddComponent<BoundaryDestructive>();
    }

    // The chickens and what makes them lay.
    auto config = std::make_shared<EggDropGameRuleConfig>();
    config->enableMultipleEggsRequired = true;
    engine::GameObject& ruleObject = scene.CreateGameObject("EggDropGameRule");
    for (int player = 0; player < 2; ++player) {
        ChickenBehaviour& chicken = Chicken(scene, arena, player, EggTemplate(player, beltColliders));
        auto& trigger = chicken.gameObject().AddComponent<ChickenLayTrigger>();
        trigger.chicken = &chicken;
        trigger.gameCore = kit.core;
        // About two lay commands a second for a player waving both arms hard.
        trigger.distancePerCommand = 6.0f;
        PoseFollower& follower = *kit.followers[static_cast<size_t>(player)];
        for (Key hand : {Key::LeftHand, Key::RightHand}) {
            // A wrist the follower doesn't have is skipped, and the trigger then watches the other
            // hand alone.
            if (engine::GameObject* wrist = follower.GetPoseNodeObject(hand)) trigger.watchedNodes.emplace_back(wrist);
        }
    }

    // The component is added before its fields are filled, so they have to be set before OnStarted
    // runs: it gives up without a core and makes a default config when there is none.
    auto& rule = ruleObject.AddComponent<EggDropGameRule>();
    rule.bazaarScoreControllerGO = &kit.session->gameObject();
    rule.gameCore = kit.core;
    rule.config = config;
    // The first sound is for a filled basket, the second for an empty one. Gold uses Hit when
    // empty, which is the plain basket's sound for filled.
    rule.basketTemplate = BasketTemplate(false, SynthTones::Hit(), SynthTones::Tick());
    rule.goldBasketTemplate = BasketTemplate(true, SynthTones::Win(), SynthTones::Hit());
    rule.bottomDestructiveBoundary = &bottomBoundary;
    rule.player1ConveyorBelt = belts[0];
    rule.player2ConveyorBelt = belts[1];
    // A pair every 3 s at the start of the setup, every 1.8 s at the end of the game.
    rule.spawnRateCurve.keys = {{0.0f, 3.0f}, {1.0f, 1.8f}};
}

}  // namespace Fizzmoor::EggDrop
