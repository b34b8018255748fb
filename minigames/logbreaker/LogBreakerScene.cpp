/*
 * Assembles the log-breaking scene and turns what happens to a log into points, planks and sounds.
 * Build prepares the arena, the belts, the feeders and the axes, but leaves the driver inactive;
 * the points rule's onPlaying then wakes the driver and starts the feeders, and onEnding stops the
 * feeders. Each spawned log raises events through its LogBehaviour and HealthPoints, and
 * LogReactions answers them with an award, planks and the log's destruction. Planks carry the
 * hitting player's label on to PlankBurst, which picks the splinters by it.
 */
#include "minigames/logbreaker/LogBreakerScene.h"

#include "buildingblocks/followers/PoseFollower.h"
#include "buildingblocks/spawning/SpawnManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/Collision2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/storage/AppPaths.h"
#include "engine/time/Time.h"
#include "gameruntime/definitions/BestOfNMetagameConfig.h"
#include "gameruntime/definitions/ObjectLabel.h"
#include "gameruntime/scores/HealthPoints.h"
#include "minigames/common/BodyPointChaser.h"
#include "minigames/common/ConveyorBelt.h"
#include "minigames/common/MiniGameSceneKit.h"
#include "minigames/common/ShardsBehaviour.h"
#include "minigames/common/SynthTones.h"
#include "minigames/common/TwoPlayerPointsRule.h"
#include "minigames/logbreaker/LogBehaviour.h"
#include "minigames/logbreaker/LogBreakerDriver.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace Fizzmoor::LogBreaker {
namespace {

using Fizzmoor::Common::BodyPointChaser;
using Fizzmoor::Common::CustomLabel;
using Fizzmoor::Common::HealthPoints;
using Fizzmoor::Common::MiniGameSceneKit;
using Fizzmoor::Common::ObjectLabel;
using Fizzmoor::Common::ShardsBehaviour;
using Fizzmoor::Common::SynthTones;
using Fizzmoor::Common::TwoPlayerPointsRule;

constexpr float kHalfWidth = MiniGameSceneKit::kWorldWidth * 0.5f;
constexpr float kBeltGap = 0.3f;
// Build switches off collisions between this layer and both the shards and the ground, so an axe
// is stopped by neither flying planks nor the floor.
constexpr int kAxeLayer = 11;
constexpr float kAxeMass = 2.0f;
constexpr int kGroundLayer = 12;
constexpr const char* kGroundTag = "Ground";
const engine::Color kBark = engine::Color::FromBytes(120, 78, 40);
const engine::Color kWood = engine::Color::FromBytes(222, 178, 112);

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

engine::Prefab BurstTemplate(engine::Color colour, int count) {
    return MiniGameSceneKit::ParticleBurstPrefab(
        "Chips", {.color = colour, .count = count, .speed = {1.5f, 4.0f}, .gravity = 1.0f, .duration = 0.5f});
}

// Which player a key stands for, -1 for none.
int PlayerOf(const std::optional<ObjectLabel::Key>& key) {
    if (!key) return -1;
    if (*key == ObjectLabel::Key::PlayerOne) return 0;
    if (*key == ObjectLabel::Key::PlayerTwo) return 1;
    return -1;
}

// The scene's reactions to a log: its death by hits or by one blow scores for the player who hit
// it last and scatters planks, its reaching the middle loses it; either way the log goes.
class LogReactions : public engine::Component {
public:
    // LogTemplate fills these references while it builds the log, before OnStarted reads them. The
    // log and the health are required; the rule and the look are checked at each use and may be
    // empty.
    engine::Ref<LogBehaviour> log;
    engine::Ref<HealthPoints> health;
    engine::Ref<TwoPlayerPointsRule> rule;
    engine::Ref<engine::ShapeRenderer> look;
    std::shared_ptr<engine::AudioClip> chop = SynthTones::Hit();
    std::shared_ptr<engine::AudioClip> split = SynthTones::Break();

    // Without a log or its health nothing is subscribed, and the log gets no reactions. The
    // subscriptions are tied to this component's destroy token because their callbacks hold a bare
    // `this`, which must not be called after the component is gone.
    void OnStarted() override {
        LogBehaviour* logBehaviour = log.get();
        HealthPoints* hitPoints = health.get();
        if (!logBehaviour || !hitPoints) return;
        hitPoints->onDeath.Subscribe([this] { Finish(false); }).AddTo(destroyCancellationToken());
        hitPoints->onDamaged.Subscribe([this](float) { Chopped(); }).AddTo(destroyCancellationToken());
        logBehaviour->onDeathByOneShot.Subscribe([this] { Finish(true); }).AddTo(destroyCancellationToken());
        logBehaviour->onDeathByBoundary.Subscribe([this] { Lost(); }).AddTo(destroyCancellationToken());
    }

private:
    glm::vec3 At() const { return transform().position(); }

    void Chopped() {
        engine::AudioSource::PlayClipAtPoint(chop, {At().x, At().y, -10.0f}, 0.5f);
        engine::Instantiate(BurstTemplate(kWood, 8), *gameObject().scene(), At());
        if (engine::ShapeRenderer* body = look.get()) {
            // The remaining share of health sets the bark colour: 1 keeps kBark, 0 gives the dark
            // brown, and 0.5 the colour halfway between. The clamp keeps the blend inside those
            // two ends, and a log without health counts as full.
            const float left = health ? std::clamp(health->currentHealth01(), 0.0f, 1.0f) : 1.0f;
            body->color = engine::Lerp(engine::Color::FromBytes(70, 40, 20), kBark, left);
        }
    }

    void Finish(bool oneBlow) {
        // Finish and Lost share this flag, so whichever comes first decides the log's fate. Later
        // events cannot award points twice or scatter a second set of planks.
        if (done_) return;
        done_ = true;
        LogBehaviour* logBehaviour = log.get();
        // The credit comes from the label stored by the last counted hit, not from whoever is
        // touching the log now. With no label the result is -1 and no points are given, but the
        // log is still destroyed.
        const int player = logBehaviour ? PlayerOf(logBehaviour->lastHitPlayerLabel) : -1;
        if (TwoPlayerPointsRule* points = rule.get(); points && player >= 0) {
            points->Award(player, oneBlow ? LogBreakerScene::kPointsForOneShot : LogBreakerScene::kPointsForBreak, At());
        }
        // This runs before Destroy because the log itself makes the planks. The flag picks the
        // shard list: small planks alone for one blow, small and big ones for an ordinary break.
        if (logBehaviour) logBehaviour->SpawnPlankShards(oneBlow);
        engine::AudioSource::PlayClipAtPoint(split, {At().x, At().y, -10.0f}, oneBlow ? 1.0f : 0.7f);
        engine::Destroy(&gameObject());
    }

    // Reached when the log touches the belt's end. It gives no points and no planks, just grey
    // chips, and sets the same flag as Finish so that a hit arriving afterwards cannot score.
    void Lost() {
        if (done_) return;
        done_ = true;
        engine::Instantiate(BurstTemplate(engine::Color::FromBytes(200, 200, 200), 10), *gameObject().scene(), At());
        engine::Destroy(&gameObject());
    }

    bool done_ = false;
};

// A flying plank: it bursts into splinters for its player where it meets the floor, or after a
// while in the air.
class PlankBurst : public engine::Component {
public:
    engine::Ref<ShardsBehaviour> shards;

    // The age limit in OnFrame counts from here, so it starts when the plank does and not when its
    // template was made.
    void OnStarted() override { born_ = engine::Time::time(); }

    void OnContactBegan2D(const engine::Collision2D& collision) override {
        // Just the floor carries this tag in the scene. Other contacts leave the plank flying, and
        // a contact without a collider is ignored.
        if (collision.collider && collision.collider->CompareTag(kGroundTag)) Burst();
    }

    void OnFrame() override {
        // The fallback for a plank that never meets the floor, for example one thrown past its
        // edge; without it such planks would pile up in the scene.
        if (engine::Time::time() - born_ > 3.0) Burst();
    }

private:
    void Burst() {
        // Contact and timeout can both call this, so the flag keeps one plank from bursting twice.
        if (done_) return;
        done_ = true;
        ShardsBehaviour* burst = shards.get();
        // PlankTemplate adds no label. It is put on the plank by the log's SpawnPlankShards, which
        // passes on the player who hit last.
        const auto* label = gameObject().GetComponentInChildren<ObjectLabel>(true);
        if (burst && label && label->HasLabel(ObjectLabel::Key::PlayerOne)) {
            burst->SpawnPlankShardsForPlayer1();
        } else if (burst && label && label->HasLabel(ObjectLabel::Key::PlayerTwo)) {
            burst->SpawnPlankShardsForPlayer2();
        } else if (burst) {
            // A plank with neither player's label still bursts, but its splinters belong to
            // nobody.
            burst->SpawnPlankShards(std::nullopt);
        }
        engine::Destroy(&gameObject());
    }

    double born_ = 0.0;
    bool done_ = false;
};

// Splinters: small chips that fly off and fade.
engine::Prefab SplinterTemplate() {
    return engine::Prefab{"Splinter", [](engine::GameObject& root) {
        root.SetLayer(LogBreakerScene::kShardLayer);
        auto& body = root.AddComponent<engine::Rigidbody2D>();
        body.SetMass(0.4f);
        MiniGameSceneKit::Rectangle(root, {0.22f, 0.07f}, kWood, 14);
        // No collider is added to a splinter, so the floor does not stop it and no contact ends
        // it. This delayed destroy, set while the splinter is being built, removes it after 0.9
        // seconds.
        engine::Destroy(&root, 0.9);
    }};
}

engine::Prefab PlankTemplate(bool big) {
    return engine::Prefab{big ? "BigPlank" : "Plank", [big](engine::GameObject& root) {
        root.SetLayer(LogBreakerScene::kShardLayer);
        auto& body = root.AddComponent<engine::Rigidbody2D>();
        body.SetMass(1.0f);
        const glm::vec2 size = big ? glm::vec2(0.7f, 0.16f) : glm::vec2(0.45f, 0.12f);
        // The plank needs a collider for its contact with the floor to reach PlankBurst. The
        // visible rectangle uses the same size, so it bursts where it appears to land.
        root.AddComponent<engine::BoxCollider2D>().SetSize(size);
        MiniGameSceneKit::Rectangle(root, size, kWood, 14);
        // The bark strip ends flush with the plank's top. For the big plank the strip's centre is
        // at 0.056 and its height is 0.048, so it covers 0.032 to 0.08, and 0.08 is half of the
        // plank's 0.16 height.
        engine::GameObject& edge = Child(root, "Bark", {0.0f, size.y * 0.35f});
        MiniGameSceneKit::Rectangle(edge, {size.x, size.y * 0.3f}, kBark, 15);
        auto& shards = root.AddComponent<ShardsBehaviour>();
        shards.nextLevelShards = {SplinterTemplate()};
        root.AddComponent<PlankBurst>().shards = &shards;
    }};
}

// The body runs for each log made from the template, so every log has its own health, thresholds
// and reactions. The rule is captured as a reference, and all logs award points through the same
// one.
engine::Prefab LogTemplate(engine::Ref<TwoPlayerPointsRule> rule) {
    return engine::Prefab{"Log", [rule](engine::GameObject& root) {
        auto& body = root.AddComponent<engine::Rigidbody2D>();
        body.SetMass(1.0f);
        auto& shape = root.AddComponent<engine::BoxCollider2D>();
        shape.SetSize({LogBreakerScene::kLogLength, LogBreakerScene::kLogHeight});
        shape.SetFriction(1.0f);
        auto& health = root.AddComponent<HealthPoints>();
        health.maximumHealth = LogBreakerScene::kLogHitPoints;
        auto& log = root.AddComponent<LogBehaviour>();
        log.healthPoints = &health;
        // With 60 hit points and the default multiplier of 1, two hits of 30 break a log for 1
        // point. A hit of 42 to 45 sticks it to the axe and leaves 18 to 15 points, and one of 46
        // splits it at once for 2. The stick threshold must stay below the kill threshold, or no
        // hit would stick.
        log.stickToAxeThreshold = LogBreakerScene::kStickToAxeThreshold;
        log.oneShotKillThreshold = LogBreakerScene::kOneShotKillThreshold;
        log.normalBreakShards = {PlankTemplate(false), PlankTemplate(true)};
        log.oneShotKillShards = {PlankTemplate(false)};
        auto& bark = MiniGameSceneKit::Rectangle(root, {LogBreakerScene::kLogLength, LogBreakerScene::kLogHeight}, kBark, 10);
        for (float side : {-1.0f, 1.0f}) {
            // The end circles are centred on the log's edges, at -1 and 1, so the drawing reaches
            // 0.275 past the collider on both sides. Contacts follow the 2.0 long box, not the
            // round ends.
            engine::GameObject& end = Child(root, "End", {side * LogBreakerScene::kLogLength * 0.5f, 0.0f});
            MiniGameSceneKit::Circle(end, LogBreakerScene::kLogHeight * 0.5f, kWood, 11);
            engine::GameObject& ring = Child(end, "Ring", {0.0f, 0.0f});
            MiniGameSceneKit::Circle(ring, LogBreakerScene::kLogHeight * 0.22f, kBark, 12).segments = 16;
        }
        auto& reactions = root.AddComponent<LogReactions>();
        reactions.log = &log;
        reactions.health = &health;
        reactions.rule = rule;
        reactions.look = &bark;
    }};
}

// An axe held in both hands: the blade under the hands, the handle up to them.
void MakeAxe(engine::Scene& scene, engine::GameObject& parent, int player, Fizzmoor::Common::PoseFollower& follower) {
    engine::GameObject& axe = scene.CreateGameObject(player == 0 ? "Axe1" : "Axe2", &parent);
    // The tag and the label do different jobs: the tag makes LogBehaviour accept the contact as an
    // axe hit, and the ObjectLabel added below tells it which player gets the credit. They must
    // name the same player.
    axe.SetTag(player == 0 ? LogBehaviour::kPlayerOneTag : LogBehaviour::kPlayerTwoTag);
    axe.SetLayer(kAxeLayer);
    axe.transform().SetPosition({player == 0 ? -3.84f : 3.84f, 6.0f, 0.0f});
    // A light body driven by velocity: a blow lands with the axe's own momentum, so a log pressed
    // against its belt takes the blow's impulse, not the push of an unstoppable hand.
    auto& body = axe.AddComponent<engine::Rigidbody2D>();
    body.SetGravityScale(0.0f);
    body.SetMass(kAxeMass);
    // The blade stays level however a log strikes it or hangs from it, so the flat edge keeps
    // facing down.
    body.SetFreezeRotation(true);
    auto& blade = axe.AddComponent<engine::BoxCollider2D>();
    blade.SetSize({1.0f, 0.5f});
    axe.AddComponent<ObjectLabel>().AddLabel(player == 0 ? ObjectLabel::Key::PlayerOne : ObjectLabel::Key::PlayerTwo);
    engine::GameObject& handle = Child(axe, "Handle", {0.0f, 0.7f});
    MiniGameSceneKit::Rectangle(handle, {0.14f, 1.4f}, engine::Color::FromBytes(150, 100, 50), 17);
    // The drawn blade narrows from 1.0 at the top to 0.7 at the bottom, while the collider stays a
    // full 1.0 by 0.5 box. Near the lower corners a hit can therefore land slightly outside the
    // drawing.
    Polygon(axe, {{-0.5f, 0.25f}, {0.5f, 0.25f}, {0.35f, -0.25f}, {-0.35f, -0.25f}},
            engine::Color::FromBytes(170, 176, 186), 18);
    engine::GameObject& edge = Child(axe, "Edge", {0.0f, -0.22f});
    MiniGameSceneKit::Rectangle(edge, {0.72f, 0.07f}, MiniGameSceneKit::PlayerColor(player), 19);
    auto& chaser = axe.AddComponent<BodyPointChaser>();
    chaser.body = &body;
    chaser.points = {follower.GetPoseNodeObject(CustomLabel::Key::RightWrist),
                     follower.GetPoseNodeObject(CustomLabel::Key::LeftWrist)};
    // The axe's origin is held 0.85 below the point between the wrists. With the hands at height
    // 4.0 it aims for 3.15, and the hands sit on the handle, which reaches from 0 to 1.4 above
    // that origin.
    chaser.offset = {0.0f, -0.85f};
}

}  // namespace

std::string LogBreakerScene::RecordingPath() {
    return Common::MiniGameSceneKit::BundledRecordingPath("two-players-chopping-logs.json");
}

void LogBreakerScene::Register(LogBreakerSceneSettings settings) {
    Common::MiniGameSceneKit::Register(kSceneName, &Build, std::move(settings));
}

// Registers the same scene name and builder as LogBreakerScene::Register, but the caller chooses
// just the input, not the seed or the setup screen.
void RegisterLogBreakerScene(Lumo::DetectionInputOptions input) {
    Common::MiniGameSceneKit::RegisterOnInput(LogBreakerScene::kSceneName, &LogBreakerScene::Build, std::move(input));
}

void LogBreakerScene::Build(engine::Scene& scene, const LogBreakerSceneSettings& settings) {
    using namespace Fizzmoor::Common;
    // Seeding comes before anything is built, so that every random draw from here on follows the
    // seed. Without one the generator is left as it is.
    if (settings.randomSeed) engine::Random::InitState(*settings.randomSeed);
    // Shards pass through each other, through layer 0, where logs and belts stay because they set
    // no layer, and through axes. The ground layer is left out on purpose of the shard pairs:
    // planks must still hit the floor to burst.
    engine::Physics2D::IgnoreLayerCollision(kShardLayer, kShardLayer);
    engine::Physics2D::IgnoreLayerCollision(kShardLayer, 0);
    engine::Physics2D::IgnoreLayerCollision(kShardLayer, kAxeLayer);
    engine::Physics2D::IgnoreLayerCollision(kGroundLayer, kAxeLayer);

    MiniGameSceneOptions options;
    options.gameId = GameId::LogBreaker;
    options.logName = "LogBreaker";
    options.input = settings.input;
    options.bundledRecording = RecordingPath();
    options.withSetupScreen = settings.withSetupScreen;
    options.shortRule = LocalizedStringKey::MINIGAME_SHORT_RULE_LUMBER_TUMBLER;
    const MiniGameScene kit = MiniGameSceneKit::Build(scene, options);

    engine::GameObject& ruleObject = scene.CreateGameObject("LogBreakerRule");
    auto& rule = ruleObject.AddComponent<TwoPlayerPointsRule>();
    rule.gameCore = kit.core;
    rule.sessionController = kit.session;
    rule.logName = "LogBreaker";

    engine::GameObject& arena = scene.CreateGameObject("Arena");
    // The floor, under the belts, where planks burst.
    engine::GameObject& floor = Common::MiniGameSceneKit::StaticBox(scene, arena, "Floor", {0.0f, 0.1f}, {40.0f, 0.4f});
    floor.SetTag(kGroundTag);
    floor.SetLayer(kGroundLayer);
    // The middle, where both belts end.
    engine::GameObject& end = Common::MiniGameSceneKit::StaticBox(scene, arena, "BeltEnd", {0.0f, kBeltY + 0.8f}, {0.3f, 1.6f});
    end.SetTag(LogBehaviour::kBoundaryTag);
    MiniGameSceneKit::Rectangle(end, {0.3f, 1.6f}, engine::Color::FromBytes(230, 70, 50, 200), 6);

    // The driver starts the belts when play starts.
    engine::GameObject& driverObject = scene.CreateGameObject("LogBreakerDriver");
    // The object is made inactive before the component is added, which holds back
    // LogBreakerDriver::OnStarted. Otherwise the belts would take their start time from the
    // scene's loading and not from the start of play.
    driverObject.SetActive(false);
    auto& driver = driverObject.AddComponent<LogBreakerDriver>();
    if (kit.core) driver.metagameConfig = kit.core->bestOfNMetagameConfig;

    std::array<engine::Ref<SpawnManager>, 2> feeders{};
    const float beltLength = kHalfWidth - kBeltGap;
    for (int player = 0; player < 2; ++player) {
        const float side = player == 0 ? -1.0f : 1.0f;
        engine::GameObject& beltObject = scene.CreateGameObject(player == 0 ? "Belt1" : "Belt2", &arena);
        // The belt runs from kBeltGap to the edge of the player's half. With a half width of 8,
        // for example, its length would be 7.7 and its centre at 4.15, which covers 0.3 to 8 on
        // that side.
        beltObject.transform().SetPosition({side * (kBeltGap + beltLength * 0.5f), kBeltY, 0.0f});
        // A kinematic body is not moved by gravity or by the weight and blows that land on it, so
        // the belt keeps its place under the logs.
        beltObject.AddComponent<engine::Rigidbody2D>().SetBodyType(engine::RigidbodyType2D::Kinematic);
        auto& band = beltObject.AddComponent<engine::BoxCollider2D>();
        band.SetSize({beltLength, kBeltThickness});
        band.SetFriction(1.0f);
        MiniGameSceneKit::Rectangle(beltObject, {beltLength, kBeltThickness}, engine::Color::FromBytes(58, 62, 72), 5);
        engine::GameObject& edge = Child(beltObject, "Edge", {0.0f, kBeltThickness * 0.5f - 0.03f});
        MiniGameSceneKit::Rectangle(edge, {beltLength, 0.06f}, MiniGameSceneKit::PlayerColor(player), 6);
        for (int i = 0; i < 9; ++i) {
            engine::GameObject& roller =
                Child(beltObject, "Roller", {-beltLength * 0.5f + 0.5f + i * (beltLength - 1.0f) / 8.0f, -0.05f});
            MiniGameSceneKit::Circle(roller, 0.1f, engine::Color::FromBytes(150, 156, 168), 7);
        }
        auto& belt = beltObject.AddComponent<ConveyorBelt>();
        belt.easing = ConveyorVelocityEasing::EaseInOutSine;
        belt.mAudioPlayer = &beltObject.AddComponent<engine::AudioSource>();
        belt.mAudioPlayer->SetVolume(0.12f);
        belt.loopingBgSound = SynthTones::Tick();
        // The driver must hold both belts before it is activated, since it looks at them once, in
        // OnStarted.
        driver.playerConveyorBelts[static_cast<size_t>(player)] = &belt;

        // Logs come in at the outer end of the belt.
        engine::GameObject& feed = scene.CreateGameObject(player == 0 ? "LogFeed1" : "LogFeed2", &arena);
        // A log is 1.0 long on either side of its centre, so at 1.2 from the edge its outer end
        // lies 0.2 inside the belt. Its underside starts at 3.425, just 0.05 above the belt's top,
        // so it settles without a hard landing.
        feed.transform().SetPosition({side * (kHalfWidth - 1.2f), kBeltY + 0.5f, 0.0f});
        auto& feeder = feed.AddComponent<SpawnManager>();
        feeder.partyGameCore = kit.core;
        feeder.spawnPositions.emplace_back(&feed);
        SpawnObjectConfig log;
        log.spawnObject = LogTemplate(&rule);
        feeder.spawnObjectConfigs.push_back(log);
        feeder.timingStrategyType = SpawnTimingStrategyType::ConstantTime;
        feeder.constantSpawnInterval = kSpawnInterval;
        feeder.destroySpawnedObjectsOnDestroy = true;
        feeders[static_cast<size_t>(player)] = &feeder;

        // MakeAxe takes the follower by reference and reads both wrist objects at once, so the kit
        // must already hold a follower for this player.
        MakeAxe(scene, arena, player, *kit.followers[static_cast<size_t>(player)]);
    }

    // The callback keeps checked references, since the driver or a feeder may be gone by the time
    // play starts. Activating the driver and starting the feeders together keeps the belts' clock
    // in step with the first logs.
    rule.onPlaying.Subscribe([driverRef = engine::Ref<engine::GameObject>(&driverObject), feeders] {
        if (driverRef) driverRef->SetActive(true);
        for (const auto& feeder : feeders) {
            if (feeder) feeder->StartSpawning();
        }
    }).AddTo(rule.destroyCancellationToken());
    // Ending stops just the supply of logs. The driver stays active, and logs already on the belts
    // are not removed here.
    rule.onEnding.Subscribe([feeders] {
        for (const auto& feeder : feeders) {
            if (feeder) feeder->EndSpawning();
        }
    }).AddTo(rule.destroyCancellationToken());
}

}  // namespace Fizzmoor::LogBreaker
