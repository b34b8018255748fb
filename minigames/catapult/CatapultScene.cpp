/*
 * Builds a two-player physics game in which slapping a lever fires a rock from a catapult at a
 * basket. A glove follows each player's outer wrist; when it hits the lever hard enough during
 * play, the lever's event reaches that player's catapult, whose arm throws the rock and whose
 * spawner reloads the cup. An owner label on gloves and rocks ties them to a player, and the
 * basket checks it before awarding a point and moving on. Build sets the layer rules first, then
 * makes the shared kit, the points rule and the arena, since each later piece refers to earlier
 * ones.
 */
#include "minigames/catapult/CatapultScene.h"

#include "buildingblocks/contactevents/CollisionForce.h"
#include "buildingblocks/followers/PoseFollower.h"
#include "buildingblocks/spawning/SpawnManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Collision2D.h"
#include "engine/physics2d/HingeJoint2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/PlatformEffector2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/storage/AppPaths.h"
#include "engine/time/Time.h"
#include "gameruntime/definitions/ObjectLabel.h"
#include "minigames/common/BodyPointChaser.h"
#include "minigames/common/CatapultBehaviour.h"
#include "minigames/common/MiniGameSceneKit.h"
#include "minigames/common/SynthTones.h"
#include "minigames/common/TwoPlayerPointsRule.h"

#include <fmt/format.h>

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace Fizzmoor::Catapult {
namespace {

using Fizzmoor::Common::BodyPointChaser;
using Fizzmoor::Common::CatapultBehaviour;
using Fizzmoor::Common::CollisionForce;
using Fizzmoor::Common::CustomLabel;
using Fizzmoor::Common::MiniGameSceneKit;
using Fizzmoor::Common::ObjectLabel;
using Fizzmoor::Common::SynthTones;
using Fizzmoor::Common::TwoPlayerPointsRule;

// Build puts the ground tag on the ground, where RockLife looks for it; RockTemplate puts the rock
// tag on each rock, where Basket looks for it. Changing one side alone would stop rocks landing or
// scoring.
constexpr const char* kGroundTag = "Ground";
constexpr const char* kRockTag = "Rock";
constexpr float kRestTilt = 10.0f;   // degrees the arm leans down towards its cup at rest
// Traced for player one: the arm rests pointing at 190 degrees, which is left and 10 down, and
// swings clockwise by 55 to 135 degrees. The cup then moves at right angles to the arm, up and to
// the right at 45 degrees.
constexpr float kSwingLimit = 55.0f; // degrees from rest to the stop, where the rock leaves at 45
const engine::Color kTimber = engine::Color::FromBytes(150, 98, 52);
const engine::Color kStone = engine::Color::FromBytes(140, 140, 150);

// The offset is local to the parent, so parts made on an arm that is already tilted lean with it
// and swing with it.
engine::GameObject& Child(engine::GameObject& parent, const char* name, glm::vec2 at) {
    engine::GameObject& child = parent.scene()->CreateGameObject(name, &parent);
    child.transform().SetLocalPosition({at, 0.0f});
    return child;
}

// Positive degrees turn counterclockwise. That lowers an arm pointing left, which is why player
// one rests at +kRestTilt and player two at -kRestTilt.
glm::quat Turn(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 0.0f, 1.0f)); }

engine::Prefab DustTemplate(engine::Color colour) {
    return MiniGameSceneKit::ParticleBurstPrefab("Dust", {.color = colour,
                                                          .count = 14,
                                                          .lifetime = {0.3f, 0.7f},
                                                          .speed = {1.0f, 3.5f},
                                                          .size = {0.08f, 0.2f},
                                                          .gravity = 0.6f,
                                                          .radius = 0.25f,
                                                          .duration = 0.4f});
}

// A thrown rock: it stays a moment where it lands, then goes; one never landing goes after 6 s.
class RockLife : public engine::Component {
public:
    void OnStarted() override { engine::Destroy(&gameObject(), 6.0); }
    void OnContactBegan2D(const engine::Collision2D& collision) override {
        // The flag keeps a bouncing rock from throwing up dust and setting its removal again at
        // each touch. Contacts with the middle wall, a basket or the cup do not count, as those
        // carry no ground tag, so such a rock goes on until it reaches the ground.
        if (landed_ || !collision.collider || !collision.collider->CompareTag(kGroundTag)) return;
        landed_ = true;
        // The dust is an object of its own in the scene, not a child of the rock, so it does not
        // depend on how long the rock stays.
        engine::Instantiate(DustTemplate(engine::Color::FromBytes(190, 170, 130)), *gameObject().scene(), transform().position());
        engine::Destroy(&gameObject(), 0.8);
    }

private:
    bool landed_ = false;
};

// The function inside runs on the root of a new rock and builds it from nothing. It adds no owner
// label: MakeCatapult has the spawner attach that, so one template serves both players. A rock
// without the label would fall into a basket and score nothing.
engine::Prefab RockTemplate() {
    return engine::Prefab{"Rock", [](engine::GameObject& root) {
        root.SetTag(kRockTag);
        // The layer is what makes the collision rules set in Build apply to the rock.
        root.SetLayer(CatapultScene::kRockLayer);
        auto& body = root.AddComponent<engine::Rigidbody2D>();
        body.SetMass(0.5f);
        body.SetGravityScale(CatapultScene::kRockGravityScale);
        root.AddComponent<engine::CircleCollider2D>().SetRadius(0.22f);
        MiniGameSceneKit::Circle(root, 0.24f, kStone, 14);
        engine::GameObject& spot = Child(root, "Spot", {0.07f, 0.07f});
        MiniGameSceneKit::Circle(spot, 0.08f, engine::Color::FromBytes(175, 175, 185), 15).segments = 12;
        root.AddComponent<RockLife>();
    }};
}

// The basket a player aims at: a rock of theirs that drops into it scores 1, and the basket moves
// to a new place between `nearest` and `farthest` (world x) on their half.
class Basket : public engine::Component {
public:
    int player = 0;
    // Near and far are measured from the catapult, not from zero. With a catapult at 8 and
    // distances of 3 and 6, for example, player one's range would run from -5 to -2 and player
    // two's from 5 to 2, so `nearest` can be the larger number.
    float nearest = 0.0f;
    float farthest = 0.0f;
    engine::Ref<TwoPlayerPointsRule> rule;
    // The whole basket, which moves.
    engine::Ref<engine::GameObject> basket;
    std::shared_ptr<engine::AudioClip> cheer = SynthTones::Win();

    // The distance starts at zero, so at least one place is drawn. From -3, a draw of -2.4 is only
    // 0.6 away and is drawn again, while -4.5 is 1.5 away and is kept. After eight tries the last
    // draw stands even if it is close, so a narrow range cannot hold up the game.
    void Move() {
        engine::GameObject* whole = basket.get();
        if (!whole) return;
        const glm::vec3 at = whole->transform().position();
        float x = at.x;
        // A new place at least a basket's width away from the old one.
        for (int tries = 0; tries < 8 && std::abs(x - at.x) < 1.3f; ++tries) {
            // Sorted because player two's nearest end has the larger x.
            x = engine::Random::Range(std::min(nearest, farthest), std::max(nearest, farthest));
        }
        // The walls, bottom and trigger zone are children of this object, so they move along with
        // it; height and depth stay as they were.
        whole->transform().SetPosition({x, at.y, at.z});
    }

    void OnOverlapBegan2D(engine::Collider2D& other) override {
        if (!other.CompareTag(kRockTag)) return;
        engine::GameObject& rock = other.gameObject();
        const auto* label = rock.GetComponent<ObjectLabel>();
        const ObjectLabel::Key owner = player == 0 ? ObjectLabel::Key::PlayerOne : ObjectLabel::Key::PlayerTwo;
        // The other player's rock is left alone here: no point, no move, and it stays in the scene
        // until its own lifetime ends.
        if (!label || !label->HasLabel(owner)) return;
        // Points, dust and sound all use the zone's present position, so they must come before
        // Move, or they would appear at the new place.
        if (TwoPlayerPointsRule* points = rule.get()) points->Award(player, 1, transform().position());
        engine::Instantiate(DustTemplate(MiniGameSceneKit::PlayerColor(player)), *gameObject().scene(), transform().position());
        engine::AudioSource::PlayClipAtPoint(cheer, {transform().position().x, 1.0f, -10.0f}, 0.7f);
        // The rock is used up by its point, so it cannot score a second time.
        engine::Destroy(&rock);
        Move();
    }
};

// The side factor mirrors one layout for both players. The basket's centre is at 0.65 and its
// underside 0.41 lower, at 0.24, which leaves 0.04 above the ground's top at 0.2, so it can move
// along without touching it.
void MakeBasket(engine::Scene& scene, engine::GameObject& parent, int player, TwoPlayerPointsRule& rule) {
    const float side = player == 0 ? -1.0f : 1.0f;
    engine::GameObject& object = scene.CreateGameObject(player == 0 ? "Basket1" : "Basket2", &parent);
    const float nearest = side * (CatapultScene::kCatapultX - CatapultScene::kNearestBasket);
    const float farthest = side * (CatapultScene::kCatapultX - CatapultScene::kFarthestBasket);
    // The first place is the middle of the range; later ones are drawn by Move.
    object.transform().SetPosition({0.5f * (nearest + farthest), 0.65f, 0.0f});
    // A kinematic body can be moved by code, yet rocks hitting its walls do not push it.
    object.AddComponent<engine::Rigidbody2D>().SetBodyType(engine::RigidbodyType2D::Kinematic);
    const engine::Color wicker = engine::Color::FromBytes(200, 150, 80);
    for (float wall : {-0.65f, 0.65f}) {
        engine::GameObject& part = Child(object, "Wall", {wall, 0.0f});
        part.AddComponent<engine::BoxCollider2D>().SetSize({0.12f, 0.8f});
        MiniGameSceneKit::Rectangle(part, {0.12f, 0.8f}, wicker, 12);
    }
    engine::GameObject& bottom = Child(object, "Bottom", {0.0f, -0.36f});
    bottom.AddComponent<engine::BoxCollider2D>().SetSize({1.4f, 0.1f});
    MiniGameSceneKit::Rectangle(object, {1.2f, 0.7f}, MiniGameSceneKit::PlayerColor(player).WithAlpha(0.35f), 11);
    MiniGameSceneKit::Rectangle(bottom, {1.4f, 0.1f}, wicker, 12);
    engine::GameObject& zone = Child(object, "Inside", {0.0f, -0.05f});
    auto& inside = zone.AddComponent<engine::BoxCollider2D>();
    // The zone lies well inside the shell, so a rock must really drop in. Its sides at 0.55 are
    // 0.16 short of the walls' outer faces at 0.71, and its top at 0.225 is below the rims at 0.4,
    // so a rock leaning on a wall from outside or balanced on a rim does not touch it.
    inside.SetSize({1.1f, 0.55f});
    // A trigger reports the overlap without stopping the rock.
    inside.SetIsTrigger(true);
    auto& basket = zone.AddComponent<Basket>();
    basket.player = player;
    basket.nearest = nearest;
    basket.farthest = farthest;
    basket.rule = &rule;
    // The script sits on the trigger zone, so it needs this reference to move the whole basket
    // instead of the zone alone.
    basket.basket = &object;
}

// One catapult: a frame, the arm on its hinge with the cup at its outer end, the latch that
// holds the rock in the cup and the spawner that reloads it. Player one's throws to the right
// (its arm turns clockwise), player two's to the left.
CatapultBehaviour& MakeCatapult(engine::Scene& scene, engine::GameObject& parent, int player) {
    const float side = player == 0 ? -1.0f : 1.0f;
    engine::GameObject& frame = scene.CreateGameObject(player == 0 ? "Catapult1" : "Catapult2", &parent);
    frame.transform().SetPosition({side * CatapultScene::kCatapultX, CatapultScene::kPivotY, 0.0f});
    auto& frameBody = frame.AddComponent<engine::Rigidbody2D>();
    // The frame stays fixed and gives the hinge something to turn against.
    frameBody.SetBodyType(engine::RigidbodyType2D::Static);
    engine::GameObject& legs = Child(frame, "Legs", {0.0f, -0.55f});
    MiniGameSceneKit::Rectangle(legs, {0.9f, 0.25f}, kTimber, 8);
    engine::GameObject& post = Child(frame, "Post", {0.0f, -0.3f});
    MiniGameSceneKit::Rectangle(post, {0.2f, 0.6f}, kTimber, 8);
    for (float wheel : {-0.35f, 0.35f}) {
        engine::GameObject& w = Child(frame, "Wheel", {wheel, -0.7f});
        MiniGameSceneKit::Circle(w, 0.22f, engine::Color::FromBytes(90, 60, 30), 9);
    }

    // The arm points from the pivot away from the middle (its cup on the outer end), leaning
    // down by kRestTilt.
    engine::GameObject& arm = scene.CreateGameObject(player == 0 ? "Arm1" : "Arm2", &parent);
    arm.transform().SetPosition({side * CatapultScene::kCatapultX, CatapultScene::kPivotY, 0.0f});
    // The tilt is set before the hinge is added, because the hinge's limits count from this rest
    // pose.
    arm.transform().SetRotation(Turn(player == 0 ? kRestTilt : -kRestTilt));
    auto& armBody = arm.AddComponent<engine::Rigidbody2D>();
    armBody.SetMass(2.0f);
    // Without gravity the arm's movement comes from the hinge motor and from contacts, not from
    // its own weight.
    armBody.SetGravityScale(0.0f);
    const float reach = CatapultScene::kArmReach;
    engine::GameObject& beam = Child(arm, "Beam", {side * reach * 0.5f, 0.0f});
    // The beam runs from 0.3 behind the pivot to 0.3 beyond the cup's centre, and its upper face,
    // 0.07 above the arm's line, is the floor the rock lies on.
    beam.AddComponent<engine::BoxCollider2D>().SetSize({reach + 0.6f, 0.14f});
    MiniGameSceneKit::Rectangle(beam, {reach + 0.6f, 0.14f}, kTimber, 10);
    // A stop at the cup's outer end keeps the rock in the cup as the arm swings; the latch on its
    // inner side holds it there while loaded and lets it go at a launch.
    engine::GameObject& stop = Child(arm, "Stop", {side * (reach + 0.32f), 0.17f});
    stop.AddComponent<engine::BoxCollider2D>().SetSize({0.08f, 0.36f});
    MiniGameSceneKit::Rectangle(stop, {0.08f, 0.36f}, engine::Color::FromBytes(110, 70, 36), 11);
    // Between the latch's outer face at reach - 0.29 and the stop's inner face at reach + 0.28
    // there is a gap of 0.57. A rock is 0.44 across, so it fits with 0.13 to spare.
    engine::GameObject& latch = Child(arm, "Latch", {side * (reach - 0.32f), 0.14f});
    auto& latchShape = latch.AddComponent<engine::BoxCollider2D>();
    latchShape.SetSize({0.06f, 0.22f});
    // Hands the collider to the effector below, which makes it solid from one side; as a plain box
    // it would block from both sides.
    latchShape.SetUsedByEffector(true);
    auto& holder = latch.AddComponent<engine::PlatformEffector2D>();
    // An effector faces up by default. A turn of 90 degrees points it left, where player one's cup
    // lies from the latch, and -90 points it right for player two.
    holder.SetRotationalOffset(side < 0 ? 90.0f : -90.0f);  // facing the cup
    MiniGameSceneKit::Rectangle(latch, {0.06f, 0.22f}, engine::Color::FromBytes(110, 70, 36), 11);
    engine::GameObject& cupLook = Child(arm, "Cup", {side * reach, 0.12f});
    MiniGameSceneKit::Rectangle(cupLook, {0.55f, 0.1f}, engine::Color::FromBytes(110, 70, 36), 11);
    engine::GameObject& hub = Child(arm, "Hub", {0.0f, 0.0f});
    MiniGameSceneKit::Circle(hub, 0.12f, MiniGameSceneKit::PlayerColor(player), 12);

    // The hinge on the arm, about its pivot; player one's arm swings the other way round, by a
    // speed multiplier of -1, between its rest and a stop 55 degrees on.
    auto& hinge = arm.AddComponent<engine::HingeJoint2D>();
    hinge.SetConnectedBody(&frameBody);
    hinge.SetUseLimits(true);
    // Rest is 0 for both players, at the upper end of player one's range and the lower end of
    // player two's.
    hinge.SetLimits(player == 0 ? engine::JointAngleLimits2D{-kSwingLimit, 0.0f} : engine::JointAngleLimits2D{0.0f, kSwingLimit});
    hinge.SetUseMotor(true);
    // The motor pushes towards the rest end of the range: +200 holds player one at the upper
    // limit, 0, and -200 holds player two at the lower limit, also 0. Limits, motor sign and
    // speedMultiplier mirror each other and must be changed together.
    hinge.SetMotor(engine::JointMotor2D{player == 0 ? 200.0f : -200.0f, 5000.0f});  // resting against its stop

    // The reload point: the cup at rest.
    const float tilt = glm::radians(kRestTilt);
    engine::GameObject& reload = scene.CreateGameObject(player == 0 ? "Reload1" : "Reload2", &parent);
    // The cup's centre is found by turning the arm's reach down by the tilt. Raising it by 0.3
    // puts the rock's centre 0.3 * cos(10) = 0.295 from the arm's line, just over the 0.07 of beam
    // plus 0.22 of radius it needs, so a new rock appears resting on the beam and not inside it.
    reload.transform().SetPosition({side * (CatapultScene::kCatapultX + reach * std::cos(tilt)),
                                    CatapultScene::kPivotY - reach * std::sin(tilt) + 0.3f, 0.0f});
    auto& spawner = reload.AddComponent<Fizzmoor::Common::SpawnManager>();
    spawner.spawnPositions.emplace_back(&reload);
    Fizzmoor::Common::SpawnObjectConfig rock;
    rock.spawnObject = RockTemplate();
    // This is the owner label that Basket asks for before it awards a point.
    rock.keysToAttach = {player == 0 ? ObjectLabel::Key::PlayerOne : ObjectLabel::Key::PlayerTwo};
    spawner.spawnObjectConfigs.push_back(rock);
    // Ties the rocks to their spawner, so they do not stay behind when it is destroyed.
    spawner.destroySpawnedObjectsOnDestroy = true;

    auto& catapult = frame.AddComponent<CatapultBehaviour>();
    // The behaviour works on the hinge, latch and spawner made above through these references.
    // Build also reads rockSpawnManager from it to load the first rock.
    catapult.hingeJointMotor = &hinge;
    catapult.speedMultiplier = player == 0 ? -1.0f : 1.0f;
    catapult.platformEffector2D = &holder;
    catapult.rockSpawnManager = &spawner;
    return catapult;
}

// The lever at the player's outer side and the glove on the outer hand that slaps it.
void MakeLever(engine::Scene& scene, engine::GameObject& parent, int player, Fizzmoor::Common::PoseFollower& follower,
               CatapultBehaviour& catapult, engine::Ref<TwoPlayerPointsRule> rule) {
    const float side = player == 0 ? -1.0f : 1.0f;
    const ObjectLabel::Key owner = player == 0 ? ObjectLabel::Key::PlayerOne : ObjectLabel::Key::PlayerTwo;
    engine::GameObject& lever = scene.CreateGameObject(player == 0 ? "Lever1" : "Lever2", &parent);
    lever.SetLayer(CatapultScene::kLeverLayer);
    lever.transform().SetPosition({side * CatapultScene::kLeverX, CatapultScene::kLeverY, 0.0f});
    lever.AddComponent<engine::BoxCollider2D>().SetSize({1.5f, 0.3f});
    MiniGameSceneKit::Rectangle(lever, {1.5f, 0.3f}, engine::Color::FromBytes(220, 50, 40), 12);
    engine::GameObject& stripe = Child(lever, "Stripe", {0.0f, 0.1f});
    MiniGameSceneKit::Rectangle(stripe, {1.5f, 0.08f}, engine::Color::FromBytes(250, 230, 60), 13);
    engine::GameObject& stand = Child(lever, "Stand", {0.0f, -0.6f});
    MiniGameSceneKit::Rectangle(stand, {0.12f, 1.0f}, engine::Color::FromBytes(120, 120, 130), 11);
    auto& force = lever.AddComponent<CollisionForce>();
    force.multiplier = 2;
    force.forceThreshold = 2;
    // Has to match the label given to the glove below, or the player's slaps would not count.
    force.acceptedColliders = {owner};
    force.logicalOperator = CollisionForce::LogicalOperator::Or;
    // The handler holds references it can test, not bare pointers, as the catapult or the rule may
    // be gone when a hit arrives.
    engine::Ref<CatapultBehaviour> catapultRef(&catapult);
    force.didCollideWithForce.Subscribe([catapultRef, rule](int hit) {
        // Slaps before or after play are dropped here, so a player moving about during setup
        // launches nothing.
        if (!rule || !rule->isPlaying()) return;
        if (CatapultBehaviour* launcher = catapultRef.get()) launcher->DidCollideWithForce(hit);
    }).AddTo(force.destroyCancellationToken());

    engine::GameObject& glove = scene.CreateGameObject(player == 0 ? "Glove1" : "Glove2", &parent);
    glove.SetLayer(CatapultScene::kGloveLayer);
    // Starts two units above the lever, clear of it, so that creating the glove is not itself a
    // hit.
    glove.transform().SetPosition({side * CatapultScene::kLeverX, CatapultScene::kLeverY + 2.0f, 0.0f});
    auto& body = glove.AddComponent<engine::Rigidbody2D>();
    body.SetGravityScale(0.0f);
    body.SetMass(1.0f);
    // Keeps the round glove from rolling on contact, so its cuff stays on top.
    body.SetFreezeRotation(true);
    glove.AddComponent<engine::CircleCollider2D>().SetRadius(0.35f);
    glove.AddComponent<ObjectLabel>().AddLabel(owner);
    MiniGameSceneKit::Circle(glove, 0.38f, MiniGameSceneKit::PlayerColor(player), 18);
    engine::GameObject& cuff = Child(glove, "Cuff", {0.0f, 0.3f});
    MiniGameSceneKit::Rectangle(cuff, {0.5f, 0.18f}, engine::Color::FromBytes(250, 250, 250), 19);
    auto& chaser = glove.AddComponent<BodyPointChaser>();
    chaser.body = &body;
    // The outer hand: the body's right hand for the player on the left, the left hand on the right.
    chaser.points = {follower.GetPoseNodeObject(player == 0 ? CustomLabel::Key::RightWrist : CustomLabel::Key::LeftWrist)};
}

}  // namespace

std::string CatapultScene::RecordingPath() {
    return Common::MiniGameSceneKit::BundledRecordingPath("two-players-hitting-levers.json");
}

void CatapultScene::Register(CatapultSceneSettings settings) {
    Common::MiniGameSceneKit::Register(kSceneName, &Build, std::move(settings));
}

void RegisterCatapultScene(Lumo::DetectionInputOptions input) {
    Common::MiniGameSceneKit::RegisterOnInput(CatapultScene::kSceneName, &CatapultScene::Build, std::move(input));
}

void CatapultScene::Build(engine::Scene& scene, const CatapultSceneSettings& settings) {
    using namespace Fizzmoor::Common;
    // The seed has to be set before play, as Basket::Move draws from the same generator; with a
    // fixed seed its draws start from the same state. Without one the generator is left as it is.
    if (settings.randomSeed) engine::Random::InitState(*settings.randomSeed);
    // The gloves touch only the levers; rocks pass through each other.
    for (int layer : {0, kRockLayer, kGloveLayer}) engine::Physics2D::IgnoreLayerCollision(kGloveLayer, layer);
    // A rock still lying about therefore cannot knock a freshly loaded one out of its cup.
    engine::Physics2D::IgnoreLayerCollision(kRockLayer, kRockLayer);
    // Rocks carry the same owner label that the lever accepts, so a rock falling on its player's
    // lever could otherwise count as a slap.
    engine::Physics2D::IgnoreLayerCollision(kRockLayer, kLeverLayer);

    MiniGameSceneOptions options;
    options.gameId = GameId::Catapult;
    options.logName = "Catapult";
    options.input = settings.input;
    options.bundledRecording = RecordingPath();
    options.withSetupScreen = settings.withSetupScreen;
    options.shortRule = LocalizedStringKey::MINIGAME_SHORT_RULE_CATAPULT;
    // Built before the rule and the levers, which need its core, session and pose followers.
    const MiniGameScene kit = MiniGameSceneKit::Build(scene, options);

    engine::GameObject& ruleObject = scene.CreateGameObject("CatapultRule");
    auto& rule = ruleObject.AddComponent<TwoPlayerPointsRule>();
    rule.gameCore = kit.core;
    rule.sessionController = kit.session;
    rule.logName = "Catapult";

    engine::GameObject& arena = scene.CreateGameObject("Arena");
    engine::GameObject& ground = Common::MiniGameSceneKit::StaticBox(scene, arena, "Ground", {0.0f, 0.05f}, {40.0f, 0.3f});
    // RockLife waits for this tag; the middle wall has none, so hitting it does not count as
    // landing.
    ground.SetTag(kGroundTag);
    MiniGameSceneKit::Rectangle(ground, {40.0f, 0.3f}, engine::Color::FromBytes(90, 150, 70), 6);
    // A low wall in the middle keeps each player's rocks on their own side.
    engine::GameObject& middle = Common::MiniGameSceneKit::StaticBox(scene, arena, "Middle", {0.0f, 1.0f}, {0.2f, 1.8f});
    MiniGameSceneKit::Rectangle(middle, {0.2f, 1.8f}, engine::Color::FromBytes(160, 160, 170), 6);

    // Copied into the handler below, because this local array is gone by the time play starts.
    std::array<engine::Ref<SpawnManager>, 2> reloads{};
    for (int player = 0; player < 2; ++player) {
        // The catapult comes first, since the lever's handler needs it as its target.
        CatapultBehaviour& catapult = MakeCatapult(scene, arena, player);
        reloads[static_cast<size_t>(player)] = catapult.rockSpawnManager;
        MakeLever(scene, arena, player, *kit.followers[static_cast<size_t>(player)], catapult, &rule);
        MakeBasket(scene, arena, player, rule);
    }
    // The first rocks go into the cups when play starts; each launch reloads its own.
    rule.onPlaying.Subscribe([reloads] {
        for (const auto& reload : reloads) {
            if (reload) reload->SpawnNext();
        }
    }).AddTo(rule.destroyCancellationToken());
}

}  // namespace Fizzmoor::Catapult
