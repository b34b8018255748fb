/*
 * Builds the whole race in code: the shared mini-game kit first, then the rule, then for each
 * player a cave, a digger, two fists and a jump trigger, wired by callbacks and references.
 * Diggers and rocks live in 3D physics while fists and gems live in 2D, so the two pairs cannot
 * touch each other. Points flow through DigPoints, which polls the caves for broken rocks and is
 * called when a gem breaks. Diggers are held and fists switched off until the core reaches
 * Playing. One config object is shared by the rule, caves, rocks, gems and diggers.
 */
#include "minigames/dirtydigger/DirtyDiggerScene.h"

#include "buildingblocks/followers/PoseFollower.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/Feedback.h"
#include "engine/anim/FeedbackPlayer.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/physics3d/BoxCollider.h"
#include "engine/physics3d/Rigidbody.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "gameruntime/core/PartyGameCore.h"
#include "gameruntime/definitions/CustomLabel.h"
#include "gameruntime/scores/BazaarPartyScoreController.h"
#include "gameruntime/sessions/BazaarPartyGameSessionController.h"
#include "minigames/common/BodyPointChaser.h"
#include "minigames/common/FitnessMoveTrigger.h"
#include "minigames/common/MiniGameSceneKit.h"
#include "minigames/common/SynthTones.h"
#include "minigames/dirtydigger/BreakableBlock.h"
#include "minigames/dirtydigger/CaveMap.h"
#include "minigames/dirtydigger/CaveTilemap.h"
#include "minigames/dirtydigger/DiggerAvatarBehaviour.h"
#include "minigames/dirtydigger/DiggerSprites.h"
#include "minigames/dirtydigger/DirtyDiggerGameConfig.h"
#include "minigames/dirtydigger/DirtyDiggerGameRule.h"
#include "minigames/dirtydigger/InteractableBlock.h"
#include "minigames/dirtydigger/PlayerController.h"

#include <fmt/format.h>

#include <array>
#include <utility>
#include <memory>
#include <vector>

namespace Fizzmoor::DirtyDigger {
namespace {

using Fizzmoor::Common::CustomLabel;
using Fizzmoor::Common::GameState;
using Fizzmoor::Common::MiniGameSceneKit;
using Fizzmoor::Common::SynthTones;

constexpr float kGemSize = 0.55f;
// The gems lie in the two wall columns beside each shaft, on these rows (0 is the lowest).
constexpr std::array<std::pair<int, int>, 8> kGems{{{0, 10}, {1, 8}, {0, 12}, {1, 11}, {0, 7}, {1, 13}, {0, 4}, {1, 3}}};
// Alpha 235 lets a little of what lies behind the tiles show through.
const engine::Color kEarth = engine::Color::FromBytes(126, 84, 50, 235);
const engine::Color kDeepEarth = engine::Color::FromBytes(96, 62, 38, 235);
const engine::Color kShaftRock = engine::Color::FromBytes(70, 52, 40, 235);

// Places the child in its parent's local space with z = 0; callers that need depth set the
// position again.
engine::GameObject& Child(engine::GameObject& parent, const char* name, glm::vec2 at) {
    engine::GameObject& child = parent.scene()->CreateGameObject(name, &parent);
    child.transform().SetLocalPosition({at, 0.0f});
    return child;
}

// A burst of particles with a sound where it is played.
class BurstFeedback : public engine::Feedback {
public:
    BurstFeedback(engine::Color colour, int count, float speed, std::shared_ptr<engine::AudioClip> sound, float volume)
        : colour_(colour), count_(count), speed_(speed), sound_(std::move(sound)), volume_(volume) {}

protected:
    void CustomPlayFeedback(const glm::vec3& position, float intensity) override {
        engine::GameObject* holder = owner();
        if (!holder || !holder->scene()) return;
        // Made at the top of the scene and not under the holder, so a burst stays where it was
        // played when the digger moves on.
        engine::GameObject& burstObject = holder->scene()->CreateGameObject("Burst");
        burstObject.transform().SetPosition({position.x, position.y, 0.0f});
        // Speed scales with intensity: 2.5 at intensity 1 gives particles from 1.0 to 2.5.
        MiniGameSceneKit::AddParticleBurst(burstObject, {.color = colour_,
                                                         .count = count_,
                                                         .lifetime = {0.3f, 0.7f},
                                                         .speed = {0.4f * speed_ * intensity, speed_ * intensity},
                                                         .size = {0.06f, 0.18f},
                                                         .gravity = 0.6f,
                                                         .radius = 0.25f});
        // The longest particle lives 0.7 s, so one second lets the burst finish before its object
        // goes.
        engine::Destroy(&burstObject, 1.0);
        if (sound_) engine::AudioSource::PlayClipAtPoint(sound_, {position.x, position.y, -10.0f}, volume_);
    }

private:
    engine::Color colour_;
    int count_;
    float speed_;
    std::shared_ptr<engine::AudioClip> sound_;
    float volume_;
};

engine::FeedbackPlayer& Burst(engine::GameObject& parent, const char* name, engine::Color colour, int count, float speed,
                              std::shared_ptr<engine::AudioClip> sound, float volume) {
    engine::GameObject& object = parent.scene()->CreateGameObject(name, &parent);
    auto& player = object.AddComponent<engine::FeedbackPlayer>();
    player.AddFeedback<BurstFeedback>(colour, count, speed, std::move(sound), volume);
    return player;
}

std::shared_ptr<DirtyDiggerGameConfig> MakeConfig() {
    auto config = std::make_shared<DirtyDiggerGameConfig>();
    // Must not be empty, since MakeCave takes stages.front() as the look of a whole rock.
    config->stages = DiggerSprites::RockStages(4, DirtyDiggerScene::kBlockWidth, DirtyDiggerScene::kRowHeight);
    config->brokenTintSprite = DiggerSprites::EmptyHole(kGemSize);
    config->interactableBlocks = {{DiggerSprites::Dirt(kGemSize), 0, 2}, {DiggerSprites::Gold(kGemSize), 3, 3},
                                  {DiggerSprites::Diamond(kGemSize), 5, 1}};
    config->interactableBlockStages = DiggerSprites::GemCracks(3, kGemSize);
    // The end of play already sounds the game's end chime; no second end sound.
    return config;
}

bool InPlay(const Fizzmoor::Common::PartyGameCore* core) {
    if (!core) return false;
    const GameState state = core->state.Value();
    // CountingDown is play too, so points and jumps count in either state.
    return state == GameState::Playing || state == GameState::CountingDown;
}

// The scene's points: a broken rock scores 1 for the cave's player, a smashed gem its value.
class DigPoints : public engine::Component {
public:
    engine::Ref<DirtyDiggerGameRule> rule;
    engine::Ref<Fizzmoor::Common::PartyGameCore> core;
    std::array<engine::Ref<CaveMap>, 2> caves{};

    void Award(int player, int points, const glm::vec3& at) {
        DirtyDiggerGameRule* owner = rule.get();
        // A gem worth 0 ends here, as do points that arrive before or after play.
        if (!owner || points <= 0 || !InPlay(core.get())) return;
        const auto& score = owner->scores[static_cast<size_t>(player)];
        // The rule's own score object is changed first, so the total is kept even without a
        // session controller to show it.
        score->UpdateValueByDelta(points);
        if (owner->sessionController) {
            if (auto* controller = owner->sessionController->GetScoreController(player)) controller->UpdateScore(score, glm::vec2(at));
        }
    }

    void OnFrame() override {
        for (size_t i = 0; i < caves.size(); ++i) {
            CaveMap* cave = caves[i].get();
            if (!cave) continue;
            // Works on the difference since the last frame: 5 broken with 3 counted awards 2 at
            // once. The count is taken over even outside play, so rocks broken then are not paid
            // later, and a lower count gives no points.
            const int broken = cave->blocksBroken - counted_[i];
            counted_[i] = cave->blocksBroken;
            if (broken <= 0) continue;
            engine::LogInfo(fmt::format("DirtyDigger: player {} has broken {} rocks", i + 1, cave->blocksBroken));
            Award(static_cast<int>(i), broken, {cave->RowCenterX(), 8.5f, 0.0f});
        }
    }

private:
    std::array<int, 2> counted_{};
};

// One player's cave: the earth and the shaft on the tile map, the rock rows, the gems in the wall
// on the player's side, and the walls and bedrock that keep the digger in its shaft.
CaveMap& MakeCave(engine::Scene& scene, engine::GameObject& parent, int player, const std::shared_ptr<DirtyDiggerGameConfig>& config) {
    // Mirrors the cave about x = 0: player one digs on the left, player two on the right. The
    // shaft covers 0 to 2w from the middle, the gem wall 2w to 4w.
    const float side = player == 0 ? -1.0f : 1.0f;
    const float w = DirtyDiggerScene::kBlockWidth, h = DirtyDiggerScene::kRowHeight, bottom = DirtyDiggerScene::kCaveBottom;
    const int rows = DirtyDiggerScene::kRows;
    engine::GameObject& caveObject = scene.CreateGameObject(player == 0 ? "Cave1" : "Cave2", &parent);

    // Columns from the left: player one's are wall, wall, shaft, shaft; player two's the mirror.
    engine::GameObject& tunnel = Child(caveObject, "Tunnel", {side * w, bottom + 0.5f * h * rows});
    // Drawn at order 3, behind the tiles at 4, so a cleared shaft tile shows the dark tunnel.
    MiniGameSceneKit::Rectangle(tunnel, {2.0f * w, h * rows}, engine::Color::FromBytes(28, 20, 16), 3);
    // The map's origin is its lower-left corner and columns run right for both players, so player
    // one's map starts at -4w to end at the middle.
    engine::GameObject& mapObject = Child(caveObject, "TileMap", {player == 0 ? -4.0f * w : 0.0f, bottom});
    auto& tilemap = mapObject.AddComponent<CaveTilemap>();
    tilemap.cellSize = {w, h};
    tilemap.sortingOrder = 4;
    tilemap.Resize(4, rows);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < 4; ++column) {
            // Player one's shaft is columns 2 and 3 (x from -2w to 0), player two's is 0 and 1.
            const bool shaft = player == 0 ? column >= 2 : column <= 1;
            // Wall tiles alternate like a chessboard, by the parity of row + column.
            tilemap.SetTile(column, row, shaft ? kShaftRock : (row + column) % 2 == 0 ? kEarth : kDeepEarth);
        }
    }
    // Grass on top of the earth.
    engine::GameObject& grass = Child(caveObject, "Grass", {side * 2.0f * w, bottom + h * rows + 0.06f});
    // Centred 0.06 above the earth, half its height of 0.12, so it rests on the top edge.
    MiniGameSceneKit::Rectangle(grass, {4.0f * w, 0.12f}, engine::Color::FromBytes(90, 170, 70), 5);

    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < 2; ++column) {
            // Column 0 touches the middle wall and column 1 the outer one. Adding 0.5 gives the
            // cell's centre: column 1 of player one lies at -1.5w, over tile column 2.
            engine::GameObject& block = Child(caveObject, "Rock", {side * (0.5f + float(column)) * w, bottom + (0.5f + float(row)) * h});
            // The boxes fill their cells edge to edge, so the two rocks of a row form one floor
            // for the digger.
            block.AddComponent<engine::BoxCollider>().SetSize({w, h, 1.0f});
            auto& picture = block.AddComponent<engine::SpriteRenderer>();
            picture.sprite = config->stages.front();
            picture.sortingOrder = 6;
            block.AddComponent<BreakableBlock>().config = config;
        }
    }
    // The same layout serves both caves through side. The highest row used is 13, so kRows has to
    // be at least 14 for the gems to lie in the earth.
    for (auto [column, row] : kGems) {
        // Column 0 borders the shaft, column 1 lies outside it.
        engine::GameObject& gem = Child(caveObject, "Gem", {side * (2.5f + float(column)) * w, bottom + (0.5f + float(row)) * h});
        // The one layer the fists collide with; on another layer a fist would pass through the
        // gem.
        gem.SetLayer(DirtyDiggerScene::kGemLayer);
        gem.AddComponent<engine::BoxCollider2D>().SetSize({kGemSize, kGemSize * 0.85f});
        auto& look = gem.AddComponent<engine::SpriteRenderer>();
        look.sortingOrder = 6;
        engine::GameObject& crack = Child(gem, "Cracks", {0.0f, 0.0f});
        auto& cracks = crack.AddComponent<engine::SpriteRenderer>();
        cracks.sortingOrder = 7;
        auto& block = gem.AddComponent<InteractableBlock>();
        block.config = config;
        block.spriteRenderer = &look;
        block.stageRenderer = &cracks;
        block.blockHitFeedback = &Burst(gem, "HitFeedback", engine::Color::FromBytes(255, 240, 170), 10, 2.5f, SynthTones::Hit(), 0.6f);
        block.blockDestroyedFeedback = &Burst(gem, "BreakFeedback", engine::Color::FromBytes(255, 215, 60), 24, 4.5f, SynthTones::Win(), 0.7f);
    }

    // The shaft's walls, front and back, and the bedrock under it.
    const float centre = side * w;
    // The middle wall is shared by both shafts; the outer one stands just outside the rocks.
    for (auto [x, thickness] : {std::pair{0.0f, 0.02f}, std::pair{side * (2.0f * w + 0.05f), 0.1f}}) {
        // Centred at y = 6 and 14 high, walls and panes reach from -1 to 13, which has to cover
        // the shaft and the digger's highest jump.
        engine::GameObject& wall = Child(caveObject, "Wall", {x, 6.0f});
        wall.AddComponent<engine::BoxCollider>().SetSize({thickness, 14.0f, 2.0f});
    }
    // The panes' inner faces lie at z = -0.55 and 0.55. The digger is 0.8 deep, so it has 0.15 to
    // spare on each side and cannot slide out of the plane.
    for (float z : {-0.6f, 0.6f}) {
        engine::GameObject& pane = Child(caveObject, "Pane", {centre, 6.0f});
        pane.transform().SetLocalPosition({centre, 6.0f, z});
        pane.AddComponent<engine::BoxCollider>().SetSize({2.0f * w, 14.0f, 0.1f});
    }
    // Centred 0.25 below the cave's bottom with a height of 0.5, so its top is level with the foot
    // of the lowest rocks.
    engine::GameObject& bedrock = Child(caveObject, "Bedrock", {centre, bottom - 0.25f});
    bedrock.AddComponent<engine::BoxCollider>().SetSize({2.0f * w, 0.5f, 2.0f});
    MiniGameSceneKit::Rectangle(bedrock, {2.0f * w + 0.2f, 0.5f}, engine::Color::FromBytes(60, 60, 70), 5);

    auto& cave = caveObject.AddComponent<CaveMap>();
    cave.config = config;
    cave.playerIndex = player;
    cave.tilemap = &tilemap;
    return cave;
}

// The digger on top of its shaft: a 3D body tagged with its player, drawn as a little machine.
engine::GameObject& MakeDigger(engine::Scene& scene, engine::GameObject& parent, int player, CaveMap& cave,
                               const std::shared_ptr<DirtyDiggerGameConfig>& config) {
    const float side = player == 0 ? -1.0f : 1.0f;
    // Top edge of the highest rock row, the same sum that places the grass.
    const float top = DirtyDiggerScene::kCaveBottom + DirtyDiggerScene::kRowHeight * DirtyDiggerScene::kRows;
    engine::GameObject& digger = scene.CreateGameObject(player == 0 ? "Digger1" : "Digger2", &parent);
    digger.SetTag(player == 0 ? "Player1" : "Player2");
    // The box is 0.45 high, so its underside hangs 0.275 above the rocks and it drops that far
    // when play starts.
    digger.transform().SetPosition({side * DirtyDiggerScene::kBlockWidth, top + 0.5f, 0.0f});
    auto& body = digger.AddComponent<engine::Rigidbody>();
    // With the config's default impulse of 2.0 this mass gives an upward speed change of 4 units
    // per second.
    body.SetMass(0.5f);
    // Keeps the machine upright when it lands with just one side on a rock.
    body.SetFreezeRotation(true);
    body.SetIsKinematic(true);  // held over its shaft until play
    digger.AddComponent<engine::BoxCollider>().SetSize({1.5f, 0.45f, 0.8f});
    digger.AddComponent<PlayerController>().config = config;
    auto& animator = digger.AddComponent<engine::Animator>();
    // Declares the trigger that the rule's Jump sets, by the same constant; Idle is the starting
    // state.
    animator.SetController(engine::AnimatorController::Create(
        "Digger", {{DirtyDiggerGameRule::kJumpTrigger, engine::AnimatorControllerParameterType::Trigger}}, {}, {{"Idle", "", 1.0f, ""}}, {},
        "Idle"));
    MiniGameSceneKit::Rectangle(digger, {1.5f, 0.45f}, MiniGameSceneKit::PlayerColor(player), 10);
    // Shifted towards x = 0 for both players, so the two machines mirror each other.
    engine::GameObject& cab = Child(digger, "Cab", {side * -0.25f, 0.38f});
    MiniGameSceneKit::Rectangle(cab, {0.6f, 0.35f}, MiniGameSceneKit::PlayerColor(player), 10);
    engine::GameObject& window = Child(cab, "Window", {0.0f, 0.02f});
    MiniGameSceneKit::Rectangle(window, {0.4f, 0.2f}, engine::Color::FromBytes(180, 230, 255), 11);
    for (float x : {-0.5f, 0.0f, 0.5f}) {
        engine::GameObject& wheel = Child(digger, "Wheel", {x, -0.22f});
        MiniGameSceneKit::Circle(wheel, 0.13f, engine::Color::FromBytes(40, 40, 45), 11).segments = 12;
    }
    engine::GameObject& drill = Child(digger, "Drill", {0.0f, -0.3f});
    // Made as an empty rectangle to get a renderer with colour and order, then turned into a
    // triangle whose tip points down. It is given no collider here, so the digger's box alone
    // rests on the rocks.
    auto& tip = MiniGameSceneKit::Rectangle(drill, {0.0f, 0.0f}, engine::Color::FromBytes(200, 200, 210), 9);
    tip.shape = engine::ShapeKind::Polygon;
    tip.points = {{-0.35f, 0.1f}, {0.35f, 0.1f}, {0.0f, -0.3f}};

    auto& avatar = digger.AddComponent<DiggerAvatarBehaviour>();
    // Read in the component's OnStarted, so it has to be set during the build.
    avatar.caveMap = &cave;
    avatar.rowHitFeedback = &Burst(digger, "RowHit", engine::Color::FromBytes(170, 140, 110), 12, 2.5f, SynthTones::Hit(), 0.5f);
    avatar.rowBrokenFeedback = &Burst(digger, "RowBroken", engine::Color::FromBytes(150, 120, 95), 30, 4.0f, SynthTones::Break(), 0.8f);
    return digger;
}

// A fist on each hand of the player: a 2D body chasing the wrist, labelled as the hand, that
// smashes gems.
void MakeFists(engine::Scene& scene, engine::GameObject& parent, int player, Fizzmoor::Common::PoseFollower& follower) {
    for (CustomLabel::Key hand : {CustomLabel::Key::RightHand, CustomLabel::Key::LeftHand}) {
        engine::GameObject& fist = scene.CreateGameObject(fmt::format("Fist{}{}", player + 1, hand == CustomLabel::Key::RightHand ? "Right" : "Left"),
                                                          &parent);
        fist.SetLayer(DirtyDiggerScene::kHandLayer);
        fist.transform().SetPosition({player == 0 ? -4.0f : 4.0f, 4.0f, 0.0f});
        auto& body = fist.AddComponent<engine::Rigidbody2D>();
        // The chaser alone should move the fist; gravity would pull it off the wrist.
        body.SetGravityScale(0.0f);
        body.SetFreezeRotation(true);
        auto& knuckles = fist.AddComponent<engine::CircleCollider2D>();
        knuckles.SetRadius(0.28f);
        knuckles.SetEnabled(false);  // until play
        auto& label = fist.AddComponent<CustomLabel>();
        // The labels tell whose fist it is and which hand, since both players' fists share one
        // layer.
        label.AddLabel(player == 0 ? CustomLabel::Key::Player1 : CustomLabel::Key::Player2);
        label.AddLabel(hand);
        MiniGameSceneKit::Circle(fist, 0.3f, MiniGameSceneKit::PlayerColor(player), 12).segments = 16;
        MiniGameSceneKit::Circle(fist, 0.18f, engine::Color::FromBytes(255, 255, 255, 200), 13).segments = 12;
        auto& chaser = fist.AddComponent<Fizzmoor::Common::BodyPointChaser>();
        chaser.body = &body;
        chaser.points = {follower.GetPoseNodeObject(hand)};
    }
}

}  // namespace

std::string DirtyDiggerScene::RecordingPath() { return MiniGameSceneKit::BundledRecordingPath("two-players-digging.json"); }

void DirtyDiggerScene::Register(DirtyDiggerSceneSettings settings) { MiniGameSceneKit::Register(kSceneName, &Build, std::move(settings)); }

void RegisterDirtyDiggerScene(Lumo::DetectionInputOptions input) {
    MiniGameSceneKit::RegisterOnInput(DirtyDiggerScene::kSceneName, &DirtyDiggerScene::Build, std::move(input));
}

void DirtyDiggerScene::Build(engine::Scene& scene, const DirtyDiggerSceneSettings& settings) {
    using namespace Fizzmoor::Common;
    // Seeding comes first, so that random numbers drawn while building repeat from run to run.
    // Without a seed the generator goes on as it is.
    if (settings.randomSeed) engine::Random::InitState(*settings.randomSeed);
    // The fists touch only the gems.
    for (int layer = 0; layer < 32; ++layer) {
        // Ruled out layer by layer, the hand layer included, so fists pass through each other too.
        if (layer != kGemLayer) engine::Physics2D::IgnoreLayerCollision(kHandLayer, layer);
    }
    const std::shared_ptr<DirtyDiggerGameConfig> config = MakeConfig();
    // Written before the config is handed to anyone; the rule's countdown and the core's time
    // limit both read this value.
    if (settings.gameDuration) config->gameDuration = *settings.gameDuration;

    MiniGameSceneOptions options;
    options.gameId = GameId::DirtyDigger;
    options.logName = "DirtyDigger";
    options.input = settings.input;
    options.bundledRecording = RecordingPath();
    options.withSetupScreen = settings.withSetupScreen;
    options.shortRule = LocalizedStringKey::MINIGAME_SHORT_RULE_DIRTY_DIGGER;
    options.timerRunsGameLength = false;  // the rule runs its own countdown on the HUD timer
    const MiniGameScene kit = MiniGameSceneKit::Build(scene, options);
    // The core's time limit is the rule's countdown, so its end countdown shows the last 5 s of it.
    if (kit.core->activity && kit.core->activity->enableTimeLimit) {
        kit.core->activity->overrideMetagameTimeLimit = true;
        // Takes the duration after the settings have changed it: a setting of 30 gives 30 s here
        // and in the rule's timer.
        kit.core->activity->customTimeLimit = config->gameDuration;
    }

    engine::GameObject& ruleObject = scene.CreateGameObject("DirtyDiggerGameRule");
    auto& rule = ruleObject.AddComponent<DirtyDiggerGameRule>();
    // The rule checks gameCore in OnStarted and stops there without it, so the wiring has to be
    // done before that.
    rule.gameCore = kit.core;
    rule.config = config;
    rule.sessionController = kit.session;
    rule.timeController = kit.timer;

    engine::GameObject& arena = scene.CreateGameObject("Arena");
    auto& points = ruleObject.AddComponent<DigPoints>();
    points.rule = &rule;
    points.core = kit.core;
    for (int player = 0; player < 2; ++player) {
        CaveMap& cave = MakeCave(scene, arena, player, config);
        points.caves[size_t(player)] = &cave;
        engine::GameObject& digger = MakeDigger(scene, arena, player, cave, config);
        rule.playerAvatars[size_t(player)] = &digger;
        MakeFists(scene, arena, player, *kit.followers[size_t(player)]);
        for (InteractableBlock* gem : cave.gameObject().GetComponentsInChildren<InteractableBlock>(true)) {
            // The captured player is the owner of the cave, so the points go there whichever fist
            // broke the gem. The references are tested at the call because the gem or the points
            // component may be gone by then.
            gem->blockBroken = [player, pointsRef = engine::Ref<DigPoints>(&points), gemRef = engine::Ref<InteractableBlock>(gem)](int value) {
                if (!pointsRef || !gemRef) return;
                engine::LogInfo(fmt::format("DirtyDigger: player {} smashes a gem worth {}", player + 1, value));
                pointsRef->Award(player, value, gemRef->transform().position());
            };
        }
        // A jump throws the player's digger up while the game is on.
        engine::GameObject& jumpObject = scene.CreateGameObject(fmt::format("Jump{}", player + 1), &ruleObject);
        auto& jump = jumpObject.AddComponent<FitnessMoveTrigger>();
        jump.detectionManager = kit.detection;
        jump.moveType = Lumo::FitnessMoveType::Jump;
        jump.playerIndex = player;
        jump.onMove.Add([player, ruleRef = engine::Ref<DirtyDiggerGameRule>(&rule), core = engine::Ref<PartyGameCore>(kit.core)] {
            // Jumps seen before or after play are dropped here; the cooldown is checked later, in
            // the rule.
            if (!ruleRef || !InPlay(core.get())) return;
            if (player == 0) {
                ruleRef->HandleJumpDetectedPlayerOne();
            } else {
                ruleRef->HandleJumpDetectedPlayerTwo();
            }
        });
    }
    rule.onJump.Add([](int player) { engine::LogInfo(fmt::format("DirtyDigger: player {} jumps", player + 1)); });
    // The diggers drop onto their shafts and the fists start smashing when play starts.
    std::vector<engine::Ref<engine::Collider2D>> fists;
    // Searched after both players' fists exist. The gems have box colliders, so looking for
    // circles picks out the fists and leaves the gems alone.
    for (engine::CircleCollider2D* fist : arena.GetComponentsInChildren<engine::CircleCollider2D>(true)) fists.emplace_back(fist);
    // The avatars are copied into the callback, so this has to follow the loop that fills them.
    // The subscription ends with the rule.
    kit.core->state.Subscribe([diggers = rule.playerAvatars, fists](const GameState& state) {
        if (state != GameState::Playing) return;
        for (const auto& digger : diggers) {
            if (!digger) continue;
            // From now on gravity and the jump impulses act on the digger; a kinematic body
            // answers to neither.
            if (auto* body = digger->GetComponent<engine::Rigidbody>()) body->SetIsKinematic(false);
        }
        for (const auto& fist : fists) {
            if (fist) fist->SetEnabled(true);
        }
    }).AddTo(rule.destroyCancellationToken());
}

}  // namespace Fizzmoor::DirtyDigger
