/*
 * Assembles the ice-breaking duel: a shared kit supplies the session, core, body followers and
 * timer, and the code here adds the static arena, one config, the rule and a kinematic pick for
 * each wrist node found. Blocks and explosions are handed over as prefabs, whose lambdas put the
 * object together when it is instantiated. The order in Build matters: the kit comes before
 * whatever borrows from it, and the config is filled before the prefab and the rule that read it.
 * Drawing orders rise from the arena at 0 through block parts at 1 to 4 and chips at 6 to the pick
 * at 8 and 9.
 */
#include "minigames/deduvuveda/RezOzovidaScene.h"

#include "buildingblocks/followers/PoseFollower.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextRenderer.h"
#include "engine/storage/AppPaths.h"
#include "foundation/localisation/LocalizedStringKey.h"
#include "gameruntime/definitions/CustomLabel.h"
#include "minigames/common/MiniGameSceneKit.h"
#include "minigames/common/SynthTones.h"
#include "minigames/deduvuveda/IceBlock.h"
#include "minigames/deduvuveda/IceBlockOwnerTint.h"
#include "minigames/deduvuveda/IceSprites.h"
#include "minigames/deduvuveda/PickRecoil.h"
#include "minigames/deduvuveda/PlayerIcePick.h"
#include "minigames/deduvuveda/RezOzovidaGameRule.h"

#include <fmt/format.h>


namespace Fizzmoor::RezOzovida {
namespace {

using Fizzmoor::Common::CustomLabel;
using Key = CustomLabel::Key;
using Fizzmoor::Common::MiniGameSceneKit;
using Fizzmoor::Common::SynthTones;

engine::ShapeRenderer& Rectangle(engine::GameObject& object, glm::vec2 size, const engine::Color& color, int order) {
    return MiniGameSceneKit::Rectangle(object, size, color, order);
}

constexpr float kWallThickness = 0.5f;
// Measured from the shelf top, not from zero: with the shelf at 3.0 the walls reach up to y 27,
// while the picture ends at 10.8.
constexpr float kWallHeight = 24.0f;  // well above where the blocks are dropped
// Width of the collider; the visible stripe is drawn at half of it, 0.15.
constexpr float kDividerThickness = 0.3f;
// HitsAlong in IceBlockTest.cpp repeats this as a plain 0.02, so change both together or that test
// no longer stands for the game's block.
constexpr float kBlockMass = 0.02f;
// A counted hit takes one or two points depending on its impulse, so 12 points last for twelve
// light hits or six hard ones.
constexpr int32_t kIceHitPoints = 12;

// A burst of ice chips around the object, drawn as fading squares.
engine::ParticleSystem& Chips(engine::GameObject& object, int count, float speed, float size, bool playOnAwake) {
    // The speed and size passed in are upper ends, and the ranges start at half of them: 3.0 and
    // 0.14 give chips of 1.5 to 3.0 units a second and 0.07 to 0.14 units. Order 6 draws them over
    // a block's label and under the picks.
    return MiniGameSceneKit::AddParticleBurst(object, {.color = {0.85f, 0.96f, 1.0f, 1.0f},
                                                       .count = count,
                                                       .lifetime = {0.35f, 0.6f},
                                                       .speed = {0.5f * speed, speed},
                                                       .size = {0.5f * size, size},
                                                       .gravity = 0.6f,
                                                       .duration = 0.5f,
                                                       .order = 6,
                                                       .playOnAwake = playOnAwake});
}

// The lambda holds its own share of the config, so blocks can still be made after Build has
// returned. The rule keeps this prefab; stored inside the config instead, it would make the config
// own itself and never be freed.
engine::Prefab IceBlockTemplate(std::shared_ptr<const RezOzovidaGameConfig> config) {
    return engine::Prefab{"IceBlock", [config](engine::GameObject& root) {
        engine::Scene& scene = *root.scene();
        auto& body = root.AddComponent<engine::Rigidbody2D>();
        // Light, so that only a real swing (about half a unit a second or more) passes the
        // damage threshold's impulse.
        body.SetMass(kBlockMass);
        // Upright, so the hit points stay readable.
        body.SetFreezeRotation(true);
        auto& collider = root.AddComponent<engine::BoxCollider2D>();
        collider.SetSize({RezOzovidaScene::kBlockSize, RezOzovidaScene::kBlockSize});
        collider.SetFriction(0.6f);
        auto& block = root.AddComponent<IceBlock>();
        block.config = config;

        engine::GameObject& frame = scene.CreateGameObject("OwnerFrame", &root);
        // The frame is 1.56 units wide against a block of 1.4, so a border of 0.08 shows on each
        // side, the rest lying behind the picture at order 2.
        auto& frameShape = Rectangle(frame, glm::vec2(RezOzovidaScene::kBlockSize + 0.16f), {0.55f, 0.6f, 0.66f, 1.0f}, 1);
        auto& picture = root.AddComponent<engine::SpriteRenderer>();
        picture.sortingOrder = 2;
        block.iceImage = &picture;

        engine::GameObject& labelObject = scene.CreateGameObject("HitPoints", &root);
        labelObject.transform().SetLocalPosition({0.0f, -0.02f, 0.0f});
        auto& label = labelObject.AddComponent<engine::TextRenderer>();
        // Read when a block is instantiated, so the config's hit points must be set by then.
        // SetHitPoints leaves the label's text alone, which is why the starting number is written
        // here.
        label.text = fmt::format("{}", config->iceHitPoints);
        label.style.font = "DejaVuSans-Bold";
        label.style.fontSize = 48;
        label.style.color = engine::Color::FromBytes(20, 40, 80);
        label.style.alignment = engine::TextAlignment::Center;
        label.style.verticalAlignment = engine::TextVerticalAlignment::Middle;
        label.pixelsPerUnit = 70.0f;
        label.sortingOrder = 4;
        block.label = &label;

        engine::GameObject& effect = scene.CreateGameObject("HitEffect", &root);
        // Must not play on awake, or a block would burst into chips as soon as it is created.
        block.hitEffect = &Chips(effect, 8, 3.0f, 0.14f, false);

        auto& tint = root.AddComponent<IceBlockOwnerTint>();
        tint.block = &block;
        tint.frame = &frameShape;
    }};
}

engine::Prefab ExplosionTemplate() {
    return engine::Prefab{"IceExplosion", [](engine::GameObject& root) {
        Chips(root, 28, 6.0f, 0.28f, true);
        // The longest chip lifetime is 0.6 s, so chips released at the start have faded before the
        // object goes. Without this line each broken block would leave an object behind.
        engine::Destroy(&root, 1.0);
    }};
}

// The pick of one hand: a kinematic circle in the player's colour chasing the wrist's dot.
Fizzmoor::Common::PlayerHandColliderWithVelocity& Pick(engine::Scene& scene, engine::GameObject& parent, int player,
                                                       const char* hand, engine::GameObject& wrist) {
    // Players count from zero in code and from one in names: player 0's left hand becomes
    // "P1LeftPick".
    engine::GameObject& object = scene.CreateGameObject(fmt::format("P{}{}Pick", player + 1, hand), &parent);
    // The middle of the player's own half, 9.6 / 2 = 4.8 from the divider, so a pick starts on the
    // right side of the wall.
    object.transform().SetPosition({player == 0 ? -4.8f : 4.8f, 7.5f, 0.0f});
    auto& body = object.AddComponent<engine::Rigidbody2D>();
    body.SetBodyType(engine::RigidbodyType2D::Kinematic);
    object.AddComponent<engine::CircleCollider2D>().SetRadius(RezOzovidaScene::kPickRadius);
    // A block reacts only to a pick carrying its owner's label, so a wrong key here would make
    // this player's swings count for nothing.
    object.AddComponent<CustomLabel>().AddLabel(player == 0 ? Key::Player1 : Key::Player2);
    auto& pick = object.AddComponent<PlayerIcePick>();
    pick.inputNode = &wrist;
    // One hit per swing: a pick resting on a block does not hit it again until drawn back.
    auto& recoil = object.AddComponent<PickRecoil>();
    // 0.7 + 0.25 = 0.95, the distance between the centres when the pick lies flat against a side
    // of the block. The recoil measures its clearance from there.
    recoil.touchDistance = RezOzovidaScene::kBlockSize * 0.5f + RezOzovidaScene::kPickRadius;

    engine::GameObject& image = scene.CreateGameObject("Image", &object);
    auto& rim = image.AddComponent<engine::ShapeRenderer>();
    rim.shape = engine::ShapeKind::Circle;
    rim.radius = RezOzovidaScene::kPickRadius;
    rim.color = Fizzmoor::Common::MiniGameSceneKit::PlayerColor(player);
    rim.sortingOrder = 8;
    // The steel point of the pick.
    engine::GameObject& point = scene.CreateGameObject("Point", &image);
    auto& steel = point.AddComponent<engine::ShapeRenderer>();
    steel.shape = engine::ShapeKind::Polygon;
    // The tip at 0.28 stands 0.03 beyond the rim's radius of 0.25, while the base corners lie
    // about on the rim.
    steel.points = {{-0.22f, -0.12f}, {0.22f, -0.12f}, {0.0f, 0.28f}};
    steel.color = engine::Color::FromBytes(60, 70, 85);
    steel.sortingOrder = 9;
    image.SetActive(false);  // the hand collider shows it when created
    pick.image = &image;
    return pick;
}

}  // namespace

std::string RezOzovidaScene::SwingRecordingPath() {
    return Common::MiniGameSceneKit::BundledRecordingPath("swing-two-players.json");
}

void RezOzovidaScene::Register(RezOzovidaSceneSettings settings) {
    Common::MiniGameSceneKit::Register(kSceneName, &Build, std::move(settings));
}

// Passes on the pose input alone; a caller who wants a fixed placement seed or no setup screen
// uses RezOzovidaScene::Register, whose settings carry both.
void RegisterRezOzovidaScene(Lumo::DetectionInputOptions input) {
    Common::MiniGameSceneKit::RegisterOnInput(RezOzovidaScene::kSceneName, &RezOzovidaScene::Build, std::move(input));
}

void RezOzovidaScene::Build(engine::Scene& scene, const RezOzovidaSceneSettings& settings) {
    using namespace Fizzmoor::Common;

    MiniGameSceneOptions options;
    options.gameId = GameId::RezOzovida;
    options.logName = "RezOzovida";
    options.input = settings.input;
    options.bundledRecording = SwingRecordingPath();
    options.withSetupScreen = settings.withSetupScreen;
    options.shortRule = LocalizedStringKey::MINIGAME_SHORT_RULE_REZ_OZOVIDA;
    const MiniGameScene kit = MiniGameSceneKit::Build(scene, options);

    // The ice: shelf, side walls and the wall between the halves.
    engine::GameObject& arena = scene.CreateGameObject("Arena");
    // The centre lies half the thickness below kShelfTop, so the box spans y 2.2 to 3.0 and its
    // upper face is where the blocks rest.
    engine::GameObject& shelf = MiniGameSceneKit::StaticBox(scene, arena, "IceShelf", {0.0f, kShelfTop - 0.4f}, {kWorldWidth, 0.8f});
    Rectangle(shelf, {kWorldWidth, 0.8f}, engine::Color::FromBytes(52, 84, 128), 0);
    engine::GameObject& shelfTop = scene.CreateGameObject("ShelfEdge", &shelf);
    // 0.35 plus half the strip's 0.1 makes 0.4, half the shelf's thickness, so the strip ends
    // flush with the surface.
    shelfTop.transform().SetLocalPosition({0.0f, 0.35f, 0.0f});
    Rectangle(shelfTop, {kWorldWidth, 0.1f}, engine::Color::FromBytes(200, 235, 255), 0);
    const float wallY = kShelfTop + kWallHeight * 0.5f;
    // The centres at 9.85 put the inner faces at exactly 9.6, the picture's edge. The side walls
    // stand out of view and get no rectangle.
    MiniGameSceneKit::StaticBox(scene, arena, "LeftWall", {-(kWorldWidth + kWallThickness) * 0.5f, wallY}, {kWallThickness, kWallHeight});
    MiniGameSceneKit::StaticBox(scene, arena, "RightWall", {(kWorldWidth + kWallThickness) * 0.5f, wallY}, {kWallThickness, kWallHeight});
    engine::GameObject& divider = MiniGameSceneKit::StaticBox(scene, arena, "Divider", {0.0f, wallY}, {kDividerThickness, kWallHeight});
    Rectangle(divider, {kDividerThickness * 0.5f, kWallHeight}, engine::Color(1.0f, 1.0f, 1.0f, 0.35f), 0);

    // The rule and its picks.
    auto config = std::make_shared<RezOzovidaGameConfig>();
    // A dozen real swings break a block, so a game of two busy players lasts most of its time.
    config->iceHitPoints = kIceHitPoints;
    // Takes the hit points from the config, so they have to be set first.
    config->iceSprites = IceSprites::Make(config->iceHitPoints, kBlockSize);
    config->scoreSfx = SynthTones::Hit();
    config->destroySfx = SynthTones::Break();
    config->targetExplosionTemplate = ExplosionTemplate();
    engine::GameObject& ruleObject = scene.CreateGameObject("RezOzovidaGameRule");
    auto& rule = ruleObject.AddComponent<RezOzovidaGameRule>();
    rule.config = config;
    rule.targetTemplate = IceBlockTemplate(config);
    rule.sessionController = kit.session;
    rule.gameCore = kit.core;
    rule.placementSeed = settings.placementSeed;
    // The loop below indexes this list by player, so it needs both entries before the first pick
    // is added.
    rule.playerIcePicks.resize(2);
    for (int player = 0; player < 2; ++player) {
        PoseFollower& follower = *kit.followers[static_cast<size_t>(player)];
        for (Key hand : {Key::LeftHand, Key::RightHand}) {
            engine::GameObject* wrist = follower.GetPoseNodeObject(hand);
            // A follower without a node for this hand gets no pick, so a player's list may hold
            // fewer than two.
            if (!wrist) continue;
            auto& pick = Pick(scene, ruleObject, player, hand == Key::LeftHand ? "Left" : "Right", *wrist);
            rule.playerIcePicks[static_cast<size_t>(player)].icePicks.push_back(&pick);
        }
    }
    // The HUD timer's time-up ends the game.
    rule.timeController = kit.timer;
    // The callback may outlive the rule. The Ref turns false once the rule is destroyed, and
    // time-up then does nothing.
    kit.OnTimesUp([ruleRef = engine::Ref<RezOzovidaGameRule>(&rule)] {
        if (ruleRef) ruleRef->HandleTimesUp();
    });
}

}  // namespace Fizzmoor::RezOzovida
