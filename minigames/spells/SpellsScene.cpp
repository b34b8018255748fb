/*
 * Sets up the two-player tracing scene and runs its rounds. Build prepares the collision layers,
 * lets the shared kit create the common parts, then adds the points rule, one wand per player and
 * the round component. The rule's playing and ending events start and stop a repeating call that
 * puts the same shape in front of both players and gives each wand a new trail. From then on the
 * shape's own events drive everything: sounds, sparkles, points, putting the trail away and
 * removing the shape.
 */
#include "minigames/spells/SpellsScene.h"

#include "buildingblocks/followers/PoseFollower.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Scene.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "minigames/common/BodyPointChaser.h"
#include "minigames/common/MiniGameSceneKit.h"
#include "minigames/common/SynthTones.h"
#include "minigames/common/TwoPlayerPointsRule.h"
#include "minigames/spells/TraceableNode.h"
#include "minigames/spells/TraceableShape.h"
#include "minigames/spells/Tracer.h"

#include <fmt/format.h>

#include <array>
#include <cmath>

namespace Fizzmoor::Spells {
namespace {

using Fizzmoor::Common::BodyPointChaser;
using Fizzmoor::Common::CustomLabel;
using Fizzmoor::Common::MiniGameSceneKit;
using Fizzmoor::Common::SynthTones;
using Fizzmoor::Common::TwoPlayerPointsRule;

// The name ties the registered callback to the repeating call and its cancellation, so all three
// must use this constant.
constexpr const char* kNextRound = "NextRound";
const engine::Color kGlow = engine::Color::FromBytes(235, 235, 255);
const engine::Color kMissed = engine::Color::FromBytes(110, 110, 120);

// Steps the angle down by an equal share of the circle for each corner; turnDegrees shifts them
// all clockwise. Regular(3, 1.45f) uses 90, -30 and -150 degrees, giving about (0, 1.45), (1.26,
// -0.73) and (-1.26, -0.73).
std::vector<glm::vec2> Regular(int corners, float radius, float turnDegrees = 0.0f) {
    std::vector<glm::vec2> points;
    for (int i = 0; i < corners; ++i) {
        // From the top, clockwise as seen on screen.
        const float angle = glm::radians(90.0f - turnDegrees - 360.0f * static_cast<float>(i) / static_cast<float>(corners));
        points.emplace_back(radius * std::cos(angle), radius * std::sin(angle));
    }
    return points;
}

// Ten vertices 36 degrees apart, clockwise from the top, with even ones on the outer radius and
// odd ones on the inner. Star(1.5f, 0.65f) starts at (0, 1.5) and goes on to about (0.38, 0.53).
std::vector<glm::vec2> Star(float outer, float inner) {
    std::vector<glm::vec2> points;
    for (int i = 0; i < 10; ++i) {
        const float angle = glm::radians(90.0f - 36.0f * static_cast<float>(i));
        const float radius = i % 2 == 0 ? outer : inner;
        points.emplace_back(radius * std::cos(angle), radius * std::sin(angle));
    }
    return points;
}

// Particle speeds run from half of the given speed up to all of it, so 4.0 gives 2.0 to 4.0.
engine::Prefab SparklesTemplate(engine::Color colour, int count, float speed) {
    return MiniGameSceneKit::ParticleBurstPrefab("Sparkles",
                                                 {.color = colour,
                                                  .count = count,
                                                  .lifetime = {0.4f, 0.9f},
                                                  .speed = {0.5f * speed, speed},
                                                  .size = {0.08f, 0.22f},
                                                  .gravity = 0.2f,
                                                  .radius = 0.6f,
                                                  .duration = 0.5f,
                                                  .order = 30},
                                                 1.2);
}

// Keeps the other player's wand from touching a node, for the node's life.
class OtherWandGuard : public engine::Component {
public:
    // Either may be empty: MakeShape passes no wand when the other player's is gone, and the guard
    // then does nothing.
    engine::Ref<engine::Collider2D> node;
    engine::Ref<engine::Collider2D> otherWand;

    void OnCreated() override {
        if (node && otherWand) engine::Physics2D::IgnoreCollision(*node, *otherWand);
    }
    // Turns the ignoring off again, so that the pair's setting does not outlast the node. Both are
    // checked again because the wand may have gone first.
    void OnDestroyed() override {
        if (node && otherWand) engine::Physics2D::IgnoreCollision(*node, *otherWand, false);
    }
};

// A touch node: a trigger circle on the nodes' layer that the other player's wand passes through,
// drawn as a small glowing dot that turns the player's colour when the finished trace covered it
// and grey when it was missed.
engine::Prefab NodeTemplate(int layer, engine::Color colour, engine::Ref<engine::Collider2D> otherWand) {
    return engine::Prefab{"Node", [layer, colour, otherWand](engine::GameObject& root) {
        root.SetLayer(layer);
        auto& collider = root.AddComponent<engine::CircleCollider2D>();
        collider.SetRadius(SpellsScene::kNodeRadius);
        // As a trigger the node reports overlaps without pushing the wand's dynamic body off its
        // course.
        collider.SetIsTrigger(true);
        auto& guard = root.AddComponent<OtherWandGuard>();
        guard.node = &collider;
        guard.otherWand = otherWand;
        auto& node = root.AddComponent<TraceableNode>();
        engine::ShapeRenderer& dot = MiniGameSceneKit::Circle(root, 0.11f, kGlow.WithAlpha(0.85f), 22);
        dot.segments = 12;
        // The callbacks hold a Ref and look the dot up at each call, so they do nothing once it is
        // gone.
        engine::Ref<engine::ShapeRenderer> look(&dot);
        node.onSetColored.Add([look, colour] {
            if (engine::ShapeRenderer* shape = look.get()) {
                shape->color = colour;
                shape->radius = 0.16f;
            }
        });
        node.onSetMissed.Add([look] {
            if (engine::ShapeRenderer* shape = look.get()) shape->color = kMissed.WithAlpha(0.7f);
        });
    }};
}

engine::Prefab TrailTemplate(engine::Color colour) {
    return engine::Prefab{"Trail", [colour](engine::GameObject& root) {
        auto& trail = root.AddComponent<engine::TrailRenderer>();
        trail.time = 0.9f;
        trail.minVertexDistance = 0.05f;
        // This width matters beyond the drawing: Tracer::thickness() returns it, and the shape
        // searches for nodes within half of it, here 0.25, around each trail point. A change here
        // makes tracing easier or harder.
        trail.startWidth = SpellsScene::kTrailWidth;
        trail.endWidth = 0.08f;
        trail.startColor = colour.WithAlpha(0.9f);
        // Same colour with no alpha, so the tail fades out instead of shifting towards another
        // colour.
        trail.endColor = colour.WithAlpha(0.0f);
        trail.sortingOrder = 24;
    }};
}

// The wand on the player's outer hand: a dynamic body chasing the wrist, whose collider starts a
// trace and whose tracer's trail scores it.
Tracer& MakeWand(engine::Scene& scene, engine::GameObject& parent, int player, Fizzmoor::Common::PoseFollower& follower) {
    const engine::Color colour = MiniGameSceneKit::PlayerColor(player);
    engine::GameObject& wand = scene.CreateGameObject(player == 0 ? "Wand1" : "Wand2", &parent);
    // The layer must be kWandLayer, since Build limits collisions for that layer alone.
    wand.SetLayer(SpellsScene::kWandLayer);
    wand.transform().SetPosition({player == 0 ? -5.0f : 5.0f, 3.0f, 0.0f});
    auto& body = wand.AddComponent<engine::Rigidbody2D>();
    // With no gravity and no rotation the body neither sinks nor spins between the chaser's moves.
    body.SetGravityScale(0.0f);
    body.SetFreezeRotation(true);
    // The collider shares its object with the Tracer added below, which is where a touched shape
    // looks for one, starting from the collider that touched it.
    wand.AddComponent<engine::CircleCollider2D>().SetRadius(0.18f);
    auto& chaser = wand.AddComponent<BodyPointChaser>();
    chaser.body = &body;
    chaser.points = {follower.GetPoseNodeObject(player == 0 ? CustomLabel::Key::RightWrist : CustomLabel::Key::LeftWrist)};
    engine::GameObject& stick = scene.CreateGameObject("Stick", &wand);
    // Offset and tilt are mirrored between the players, as the wands are in opposite hands.
    stick.transform().SetLocalPosition({player == 0 ? 0.25f : -0.25f, -0.45f, 0.0f});
    stick.transform().SetRotation(glm::angleAxis(glm::radians(player == 0 ? 25.0f : -25.0f), glm::vec3(0.0f, 0.0f, 1.0f)));
    MiniGameSceneKit::Rectangle(stick, {0.1f, 0.9f}, engine::Color::FromBytes(90, 55, 30), 25);
    MiniGameSceneKit::Circle(wand, 0.2f, colour, 26);
    engine::GameObject& core = scene.CreateGameObject("Spark", &wand);
    MiniGameSceneKit::Circle(core, 0.09f, engine::Color::White(), 27);
    auto& tracer = wand.AddComponent<Tracer>();
    // Must be set before the first ActivateTrail, which makes its trail from this template.
    tracer.trailTemplate = TrailTemplate(colour);
    return tracer;
}

// Lights a new shape for each player every kRoundSeconds while playing, scores every finished one
// for its player, and puts the wand's trail away when a shape is done.
class SpellRounds : public engine::Component {
public:
    engine::Ref<TwoPlayerPointsRule> rule;
    std::array<engine::Ref<Tracer>, 2> wands{};
    // Parent of the shapes; without it no shape is made.
    engine::Ref<engine::GameObject> arena;
    // Build replaces this default with the layer that really carries the nodes' layer name, which
    // need not be number 20.
    int nodeLayer = SpellsScene::kNodeLayer;
    // The three clips are made once with the component and shared by every shape of both players.
    std::shared_ptr<engine::AudioClip> touch = SynthTones::Tick();
    std::shared_ptr<engine::AudioClip> cast = SynthTones::Win();
    std::shared_ptr<engine::AudioClip> fizzle = SynthTones::Break();

    SpellRounds() {
        RegisterInvokable(kNextRound, [this] { NextRound(); });
    }

    // The first round comes at once and the next ones every 5 s. A shape lives at most 4.5 s, so
    // each one has completed before the next round begins.
    void Begin() { InvokeRepeating(kNextRound, 0.0, SpellsScene::kRoundSeconds); }
    // Ends only the repetition. Shapes already lit keep their own timers and still complete.
    void Stop() { CancelInvoke(kNextRound); }

    void NextRound() {
        // A call outside play leaves round_ as it is, so no shape in the order is skipped.
        if (!rule || !rule->isPlaying()) return;
        const std::vector<ShapePathConfig>& shapes = SpellsScene::Shapes();
        // The modulo starts the list again when it runs out: with six shapes, round_ 6 gives index
        // 0, the triangle. It needs a list that is not empty.
        const ShapePathConfig& path = shapes[static_cast<size_t>(round_) % shapes.size()];
        for (int player = 0; player < 2; ++player) MakeShape(player, path);
        // Raised after both shapes are made, so that the two share one round number in their
        // names, such as Spell1-1 and Spell2-1.
        ++round_;
    }

private:
    void MakeShape(int player, const ShapePathConfig& path) {
        engine::GameObject* parent = arena.get();
        Tracer* wand = wands[static_cast<size_t>(player)].get();
        // Skips this player only; the other one still gets a shape.
        if (!parent || !wand) return;
        const engine::Color colour = MiniGameSceneKit::PlayerColor(player);
        engine::Scene& scene = *gameObject().scene();
        engine::GameObject& object = scene.CreateGameObject(fmt::format("Spell{}-{}", player + 1, round_ + 1), parent);
        const glm::vec3 centre{player == 0 ? -SpellsScene::kShapeX : SpellsScene::kShapeX, SpellsScene::kShapeY, 0.0f};
        object.transform().SetPosition(centre);
        // The shape's outline, faint until it is done.
        engine::GameObject& outline = scene.CreateGameObject("Outline", &object);
        auto& line = outline.AddComponent<engine::LineRenderer>();
        // The vertices are relative to the shape's centre, so the line must be drawn in local
        // space. The touch nodes are placed from the same vertices in local space too, which keeps
        // the dots on the line.
        line.useWorldSpace = false;
        line.loop = true;
        for (const glm::vec2& vertex : path.vertices) line.positions.emplace_back(vertex, 0.0f);
        line.SetWidth(0.07f);
        line.startColor = line.endColor = kGlow.WithAlpha(0.45f);
        line.sortingOrder = 21;

        auto& shape = object.AddComponent<TraceableShape>();
        // The path, lifetime and node template are read by the shape's OnStarted and the node
        // creation it triggers, so they have to be in place before it starts.
        shape.pathConfig = path;
        shape.maxLifetime = SpellsScene::kShapeLifetime;
        Tracer* other = wands[static_cast<size_t>(1 - player)].get();
        shape.traceableNodeTemplate =
            NodeTemplate(nodeLayer, colour, other ? other->GetComponent<engine::Collider2D>() : nullptr);
        // The completion callback looks these up again when it runs, since the wand or the line
        // may be gone by then.
        engine::Ref<TraceableShape> shapeRef(&shape);
        engine::Ref<engine::LineRenderer> lineRef(&line);
        engine::Ref<Tracer> wandRef(wand);
        shape.onPlayerStart.Add([this, centre] { engine::AudioSource::PlayClipAtPoint(touch, {centre.x, 1.0f, -10.0f}, 0.5f); });
        // Exactly one of onSuccess and onFailure is raised, and before onComplete, so the burst
        // and sound come ahead of the points.
        shape.onSuccess.Add([this, colour, centre] {
            engine::Instantiate(SparklesTemplate(colour, 40, 4.0f), *gameObject().scene(), centre);
            engine::AudioSource::PlayClipAtPoint(cast, {centre.x, 1.0f, -10.0f}, 0.8f);
        });
        shape.onFailure.Add([this, centre] {
            engine::Instantiate(SparklesTemplate(kMissed, 10, 1.5f), *gameObject().scene(), centre);
            engine::AudioSource::PlayClipAtPoint(fizzle, {centre.x, 1.0f, -10.0f}, 0.5f);
        });
        shape.onComplete.Add([this, player, shapeRef, lineRef, wandRef, colour] {
            TraceableShape* done = shapeRef.get();
            if (!done) return;
            if (engine::LineRenderer* drawn = lineRef.get()) drawn->startColor = drawn->endColor = colour.WithAlpha(0.8f);
            // A shape that expired untouched has no tracer: it awards nothing and writes no log
            // line, but still recolours, puts the trail away and is removed.
            if (done->collidedTracer) {
                // Gives the same score that decided success, because the shape stopped counting
                // trail points before raising its events. The rule gets it rounded, the log with
                // one decimal.
                const float score = done->CalculateTrailScore();
                if (rule) rule->Award(player, TraceableShape::RoundedScore(score), done->transform().position());
                engine::LogInfo(fmt::format("Spells: player {} traced {} at {:.1f}", player + 1, done->gameObject().name(), score));
            }
            if (Tracer* tracer = wandRef.get()) tracer->DeActivateTrail();
            // The delay leaves the result visible for a second. A shape that expires at 4.5 s
            // therefore stays until 5.5 s, half a second into the next round.
            engine::Destroy(&done->gameObject(), 1.0);
        });
        // Replaces the trail of the last round, including one that is still winding down.
        wand->ActivateTrail();
    }

    // Rounds made so far. Begin does not reset it, so starting again carries on through the shapes
    // where they left off.
    int round_ = 0;
};

}  // namespace

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<ShapePathConfig>& SpellsScene::Shapes() {
    static const std::vector<ShapePathConfig> shapes = {
        ShapePathConfig{Regular(3, 1.45f)},
        ShapePathConfig{{{0.0f, 1.4f}, {1.05f, 0.0f}, {0.0f, -1.4f}, {-1.05f, 0.0f}}},
        ShapePathConfig{{{0.0f, 1.45f}, {1.1f, 0.45f}, {1.1f, -1.1f}, {-1.1f, -1.1f}, {-1.1f, 0.45f}}},
        ShapePathConfig{Star(1.5f, 0.65f)},
        ShapePathConfig{Regular(6, 1.3f)},
        ShapePathConfig{Regular(5, 1.4f)},
    };
    return shapes;
}

std::string SpellsScene::RecordingPath() { return MiniGameSceneKit::BundledRecordingPath("two-players-tracing-spells.json"); }

void SpellsScene::Register(SpellsSceneSettings settings) {
    Common::MiniGameSceneKit::Register(kSceneName, &Build, std::move(settings));
}

void RegisterSpellsScene(Lumo::DetectionInputOptions input) {
    Common::MiniGameSceneKit::RegisterOnInput(SpellsScene::kSceneName, &SpellsScene::Build, std::move(input));
}

void SpellsScene::Build(engine::Scene& scene, const SpellsSceneSettings& settings) {
    using namespace Fizzmoor::Common;
    // Seeded before anything is built, so that random draws made during the build already follow
    // the given seed.
    if (settings.randomSeed) engine::Random::InitState(*settings.randomSeed);
    // A negative result means that no layer has the name. Layer 20 is then given it, because
    // TraceableShape finds its nodes through a mask made from the name, not the number.
    int nodeLayer = engine::LayerMask::NameToLayer(TraceableShape::kNodeLayer);
    if (nodeLayer < 0) {
        engine::LayerMask::SetLayerName(kNodeLayer, TraceableShape::kNodeLayer);
        nodeLayer = kNodeLayer;
    }
    // The wands touch only the nodes.
    for (int layer = 0; layer < engine::LayerMask::kLayerCount; ++layer) {
        // The last argument means ignore: true for every layer but the nodes' own, where false
        // switches contact on. The loop includes the wands' layer itself, so the wands pass
        // through each other.
        engine::Physics2D::IgnoreLayerCollision(kWandLayer, layer, layer != nodeLayer);
    }

    MiniGameSceneOptions options;
    options.gameId = GameId::Spells;
    options.logName = "Spells";
    options.input = settings.input;
    options.bundledRecording = RecordingPath();
    options.withSetupScreen = settings.withSetupScreen;
    options.shortRule = LocalizedStringKey::LocalizationStringEntry{LocalizationTableName::Main, kShortRuleKey};
    // Must come before the rule and the wands, which use the kit's core, session and pose
    // followers.
    const MiniGameScene kit = MiniGameSceneKit::Build(scene, options);

    engine::GameObject& ruleObject = scene.CreateGameObject("SpellsRule");
    auto& rule = ruleObject.AddComponent<TwoPlayerPointsRule>();
    rule.gameCore = kit.core;
    rule.sessionController = kit.session;
    rule.logName = "Spells";

    engine::GameObject& arena = scene.CreateGameObject("Arena");
    auto& rounds = ruleObject.AddComponent<SpellRounds>();
    rounds.rule = &rule;
    rounds.arena = &arena;
    rounds.nodeLayer = nodeLayer;
    for (int player = 0; player < 2; ++player) {
        rounds.wands[static_cast<size_t>(player)] = &MakeWand(scene, arena, player, *kit.followers[static_cast<size_t>(player)]);
    }
    // The subscriptions below hold a Ref, so an event raised after the rounds component is gone
    // does nothing.
    engine::Ref<SpellRounds> roundsRef(&rounds);
    // Both subscriptions are tied to the rule's destruction, so they end with it.
    rule.onPlaying.Subscribe([roundsRef] {
        if (SpellRounds* r = roundsRef.get()) r->Begin();
    }).AddTo(rule.destroyCancellationToken());
    rule.onEnding.Subscribe([roundsRef] {
        if (SpellRounds* r = roundsRef.get()) r->Stop();
    }).AddTo(rule.destroyCancellationToken());
}

}  // namespace Fizzmoor::Spells
