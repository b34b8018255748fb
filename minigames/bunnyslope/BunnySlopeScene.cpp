/*
 * Builds the two-player bunny hopping scene. Build takes the game core, scores and detection from
 * the shared kit, then adds points, a drawn slope and a jump sensor for each player. A sensor
 * publishes its player's hop event on the core's channel, where the handler on that player's bunny
 * picks it up, asks the sled to hop and adds snow and sound if it does. The bunnies do not exist
 * until the game becomes active; BunnyStart makes them then, from the channels and points that
 * Build handed to it.
 */
#include "minigames/bunnyslope/BunnySlopeScene.h"

#include "buildingblocks/events/RBEventHandler.h"
#include "buildingblocks/events/RBEventTrigger.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Scene.h"
#include "engine/render/ShapeRenderer.h"
#include "gameruntime/eventbus/GameStateChannel.h"
#include "gameruntime/sessions/PointsScoreController.h"
#include "minigames/bunnyslope/BunnySled.h"
#include "minigames/common/BunnyBehaviour.h"
#include "minigames/common/MiniGameSceneKit.h"
#include "minigames/common/SynthTones.h"

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>

#include <array>
#include <cmath>
#include <vector>

namespace Fizzmoor::BunnySlope {
namespace {

using Fizzmoor::Common::BunnyBehaviour;
using Fizzmoor::Common::CustomLabel;
using Fizzmoor::Common::MiniGameSceneKit;
using Fizzmoor::Common::RBEventHandler;
using Fizzmoor::Common::RBEventTrigger;

const engine::Color kSnow = engine::Color::FromBytes(245, 250, 255);
const engine::Color kFur = engine::Color::FromBytes(238, 234, 228);
const engine::Color kFurLine = engine::Color::FromBytes(120, 115, 125);
const engine::Color kPink = engine::Color::FromBytes(250, 160, 180);
constexpr const char* kSnowPuff = "SnowPuff";

// The place is relative to the parent, so a part moves, turns and scales with whatever it hangs
// under.
engine::GameObject& Child(engine::GameObject& parent, const char* name, glm::vec2 at) {
    engine::GameObject& child = parent.scene()->CreateGameObject(name, &parent);
    child.transform().SetLocalPosition({at, 0.0f});
    return child;
}

// The points are in the object's own space. Orders 5 to 8 are used for the slope and 14 to 18 for
// the bunny, which keeps the bunny in front of the snow.
engine::ShapeRenderer& Polygon(engine::GameObject& object, std::vector<glm::vec2> points, const engine::Color& colour, int order) {
    auto& shape = object.AddComponent<engine::ShapeRenderer>();
    shape.shape = engine::ShapeKind::Polygon;
    shape.points = std::move(points);
    shape.color = colour;
    shape.sortingOrder = order;
    return shape;
}

// The sled's snowy slope of one player across the picture: a band of snow under the surface with
// an edge in the player's colour, gate posts on the way up and a flag with a carrot at the top.
void MakeSlope(engine::GameObject& arena, int player) {
    const float footY = BunnySlopeScene::kFootY[player];
    // The sled moves on this same function, with the same foot and rise set in BunnyStart::Make,
    // so the bunny rests on the snow that is drawn here.
    auto surfaceY = [footY](float x) { return BunnySled::SurfaceY(x, footY, BunnySlopeScene::kRise); };
    const engine::Color colour = MiniGameSceneKit::PlayerColor(player);
    engine::GameObject& slope = Child(arena, player == 0 ? "Slope1" : "Slope2", {0.0f, 0.0f});
    constexpr int kSamples = 40;
    std::vector<glm::vec2> surface;
    // Both ends are included, so 40 stretches give 41 points.
    for (int k = 0; k <= kSamples; ++k) {
        const float x = BunnyBehaviour::kSlopeLeft + (BunnyBehaviour::kSlopeRight - BunnyBehaviour::kSlopeLeft) * static_cast<float>(k) / kSamples;
        surface.push_back({x, surfaceY(x)});
    }
    // Outlines a strip between two depths below the surface: left to right along the upper edge,
    // then back from right to left along the lower one, so the outline does not cross itself.
    // Depth is measured straight down; the shade, for example, lies 0.55 to 0.7 under the surface.
    auto band = [&surface](float top, float bottom) {
        std::vector<glm::vec2> points;
        for (const glm::vec2& p : surface) points.push_back({p.x, p.y - top});
        for (auto p = surface.rbegin(); p != surface.rend(); ++p) points.push_back({p->x, p->y - bottom});
        return points;
    };
    Polygon(Child(slope, "Snow", {0.0f, 0.0f}), band(0.0f, 0.7f), kSnow.WithAlpha(0.85f), 5);
    Polygon(Child(slope, "Edge", {0.0f, 0.0f}), band(0.0f, 0.1f), colour, 6);
    Polygon(Child(slope, "Shade", {0.0f, 0.0f}), band(0.55f, 0.7f), engine::Color::FromBytes(170, 200, 235).WithAlpha(0.85f), 6);
    // Gate posts at each quarter of the way up.
    for (int k = 1; k <= 3; ++k) {
        // The spacing is written as a number and does not follow kSlopeLeft and kSlopeRight, so it
        // has to be changed along with them.
        const float x = BunnyBehaviour::kSlopeLeft + 4.8f * static_cast<float>(k);
        // Raised by half the post's height of 0.5, so that its lower end meets the snow.
        engine::GameObject& post = Child(slope, "Gate", {x, surfaceY(x) + 0.25f});
        MiniGameSceneKit::Rectangle(post, {0.06f, 0.5f}, colour.WithAlpha(0.7f), 7);
    }
    // The pole stands a little beyond the highest place a bunny can reach, so the bunny stops
    // short of it.
    const float top = BunnySlopeScene::kHighestX + 0.35f;
    const float topY = surfaceY(top);
    MiniGameSceneKit::Rectangle(Child(slope, "Pole", {top, topY + 0.6f}), {0.08f, 1.2f}, engine::Color::FromBytes(90, 70, 50), 7);
    // The flag hangs from the pole's tip, 1.2 above the snow, and points back down the slope.
    Polygon(Child(slope, "Flag", {top, topY + 1.2f}), {{0.0f, 0.0f}, {-0.6f, -0.19f}, {0.0f, -0.38f}}, colour, 7);
    // The carrot waiting at the top, standing in the snow.
    engine::GameObject& carrot = Child(slope, "Carrot", {top - 0.45f, topY + 0.2f});
    // About 77 degrees clockwise: the carrot is drawn with its tip to the right, and this turns
    // the tip down and the leaves up.
    carrot.transform().SetLocalRotation(glm::angleAxis(-1.35f, glm::vec3(0.0f, 0.0f, 1.0f)));
    Polygon(carrot, {{-0.3f, 0.11f}, {0.3f, 0.0f}, {-0.3f, -0.11f}}, engine::Color::FromBytes(255, 140, 30), 8);
    // The leaves are children of the carrot and take over its turn, so their places are given
    // along the lying carrot.
    for (float leaf : {-0.1f, 0.1f}) {
        MiniGameSceneKit::Rectangle(Child(carrot, "Leaf", {-0.38f, leaf}), {0.18f, 0.07f}, engine::Color::FromBytes(70, 170, 60), 8);
    }
}

// The bunny on its sled, drawn around the sled's bottom centre, facing up the slope.
void DrawBunny(engine::GameObject& sled, int player) {
    const engine::Color colour = MiniGameSceneKit::PlayerColor(player);
    engine::GameObject& bunny = Child(sled, "Look", {0.0f, 0.0f});
    // All sizes below are before this scale: the sled of width 1.0 comes out 1.3 wide.
    bunny.transform().SetLocalScale({1.3f, 1.3f, 1.0f});
    MiniGameSceneKit::Rectangle(Child(bunny, "Sled", {0.0f, 0.07f}), {1.0f, 0.14f}, colour, 14);
    MiniGameSceneKit::Circle(Child(bunny, "Runner", {0.48f, 0.16f}), 0.09f, colour, 14);
    engine::GameObject& outline = Child(bunny, "Outline", {-0.05f, 0.42f});
    // The stretch makes an ellipse of the circle. The body gets the same stretch with a radius of
    // 0.3 instead of 0.33, which leaves a thin rim of the outline visible around it.
    outline.transform().SetLocalScale({1.2f, 1.0f, 1.0f});
    MiniGameSceneKit::Circle(outline, 0.33f, kFurLine, 15);
    engine::GameObject& body = Child(bunny, "Body", {-0.05f, 0.42f});
    body.transform().SetLocalScale({1.2f, 1.0f, 1.0f});
    MiniGameSceneKit::Circle(body, 0.3f, kFur, 16);
    MiniGameSceneKit::Circle(Child(bunny, "Tail", {-0.42f, 0.46f}), 0.11f, kSnow, 17);
    for (float ear : {0.18f, 0.32f}) {
        engine::GameObject& e = Child(bunny, "Ear", {ear, 1.02f});
        // Tilts the ear back by about 14 degrees, away from the way the bunny faces; fur and inner
        // ear are its children and tilt with it. The fur is 0.04 smaller in both directions, so a
        // line of 0.02 shows on each side.
        e.transform().SetLocalRotation(glm::angleAxis(0.25f, glm::vec3(0.0f, 0.0f, 1.0f)));
        MiniGameSceneKit::Rectangle(e, {0.13f, 0.46f}, kFurLine, 15);
        MiniGameSceneKit::Rectangle(Child(e, "Fur", {0.0f, 0.0f}), {0.09f, 0.42f}, kFur, 16);
        MiniGameSceneKit::Rectangle(Child(e, "Inner", {0.0f, -0.02f}), {0.04f, 0.3f}, kPink, 17);
    }
    // This lies behind the body (15 against 16) while the head lies in front of it (17), so no
    // line is drawn across the body where the two overlap.
    MiniGameSceneKit::Circle(Child(bunny, "HeadLine", {0.28f, 0.72f}), 0.25f, kFurLine, 15);
    MiniGameSceneKit::Circle(Child(bunny, "Head", {0.28f, 0.72f}), 0.22f, kFur, 17);
    MiniGameSceneKit::Circle(Child(bunny, "Eye", {0.37f, 0.77f}), 0.045f, engine::Color::FromBytes(30, 30, 40), 18);
    MiniGameSceneKit::Circle(Child(bunny, "Nose", {0.49f, 0.69f}), 0.035f, kPink, 18);
    MiniGameSceneKit::Rectangle(Child(bunny, "Scarf", {0.18f, 0.52f}), {0.34f, 0.09f}, colour, 18);
}

// Brings both players' bunnies to the foot of their slopes in the same frame when play starts.
// A bunny scores from then on, so both count the same time.
class BunnyStart : public engine::Component {
public:
    // Build sets the channels and points after adding the component. Until states is set, OnFrame
    // just waits.
    std::shared_ptr<Common::GameStateChannel> states;
    std::shared_ptr<Common::RBGameEventChannel> bus;
    // Indexed by player, from 0, as in Build.
    std::array<engine::Ref<Common::PointsScoreController>, 2> points;
    std::shared_ptr<engine::AudioClip> hopSound = Common::SynthTones::Tick();

    void OnFrame() override {
        // The bunnies are made once: made_ is not reset, so a game that leaves the active states
        // and returns to them does not get a second pair.
        if (made_ || !states || !Common::GameStateExtensions::IsConsideredActive(states->gameState.Value())) return;
        made_ = true;
        for (int player = 0; player < 2; ++player) Make(player);
    }

private:
    void Make(int player) {
        engine::GameObject& bunny = gameObject().scene()->CreateGameObject(player == 0 ? "Bunny1" : "Bunny2", &gameObject());
        // Built inactive, so the sled has its slope when it is created.
        bunny.SetActive(false);
        // Only x matters here, since the sled works out y from its slope when it is created and
        // keeps z.
        bunny.transform().SetPosition({BunnySlopeScene::kLowestX, 0.0f, 0.0f});
        auto& sled = bunny.AddComponent<BunnySled>();
        sled.footY = BunnySlopeScene::kFootY[player];
        sled.rise = BunnySlopeScene::kRise;
        sled.lowestX = BunnySlopeScene::kLowestX;
        sled.highestX = BunnySlopeScene::kHighestX;
        sled.states = states;
        auto& score = bunny.AddComponent<BunnyBehaviour>();
        score.scoreController = points[static_cast<size_t>(player)];
        auto& hop = bunny.AddComponent<RBEventHandler>();
        hop.gameEventChannel = bus;
        // Both players' hops travel on the same channel; this id keeps a bunny from answering the
        // other player's jumps.
        hop.acceptedEvents = {BunnySlopeScene::HopEvent(player)};
        hop.reactionType = Common::ReactionType::Custom;
        Common::ParticleBurstOptions puff;
        puff.color = kSnow;
        puff.count = 14;
        puff.speed = {0.8f, 2.2f};
        puff.size = {0.12f, 0.24f};
        puff.gravity = 0.3f;
        puff.radius = 0.35f;
        // The handler holds a Ref to the sled, so it can check that the sled still exists when an
        // event arrives. The snow prefab is built once, when the handler is added, and each hop
        // then makes an instance of it.
        hop.customResponse.Add([sledRef = engine::Ref<BunnySled>(&sled), sound = hopSound,
                                snow = MiniGameSceneKit::ParticleBurstPrefab(kSnowPuff, puff)](const std::shared_ptr<Common::RBEvent>&) {
            BunnySled* s = sledRef.get();
            // Hop refuses while the bunny is in the air or the game is not active, and then there
            // is neither snow nor sound.
            if (!s || !s->Hop()) return;
            // Hop does not move the bunny yet, so this is still the place where it leaves the
            // snow.
            const glm::vec3 at = s->transform().position();
            engine::Instantiate(snow, *s->gameObject().scene(), at);
            // Only x follows the bunny; height and depth of the sound are fixed.
            engine::AudioSource::PlayClipAtPoint(sound, {at.x, 1.0f, -10.0f}, 0.5f);
        });
        DrawBunny(bunny, player);
        bunny.SetActive(true);
    }

    bool made_ = false;
};

}  // namespace

// Players count from 0 in code and from 1 in the event name: player 0 gives "Player1Hops". Sensor
// and handler both take the name from here, so the two always match.
std::string BunnySlopeScene::HopEvent(int player) { return fmt::format("Player{}Hops", player + 1); }

std::string BunnySlopeScene::RecordingPath() {
    return Common::MiniGameSceneKit::BundledRecordingPath("two-players-bunny-hopping.json");
}

void BunnySlopeScene::Register(BunnySlopeSceneSettings settings) {
    Common::MiniGameSceneKit::Register(kSceneName, &BunnySlopeScene::Build, std::move(settings));
}

void RegisterBunnySlopeScene(Lumo::DetectionInputOptions input) {
    Common::MiniGameSceneKit::RegisterOnInput<BunnySlopeSceneSettings>(BunnySlopeScene::kSceneName, &BunnySlopeScene::Build, std::move(input));
}

void BunnySlopeScene::Build(engine::Scene& scene, const BunnySlopeSceneSettings& settings) {
    using namespace Fizzmoor::Common;
    // Seeding comes before anything is built, so random draws made while building already follow
    // the seed. Without a seed the generator is left as it is.
    if (settings.randomSeed) engine::Random::InitState(*settings.randomSeed);

    MiniGameSceneOptions options;
    options.gameId = GameId::BunnySlope;
    options.logName = "BunnySlope";
    options.input = settings.input;
    options.bundledRecording = RecordingPath();
    options.withSetupScreen = settings.withSetupScreen;
    options.shortRule = LocalizedStringKey::MINIGAME_SHORT_RULE_BUNNY_SLOPE;
    // This has to come first: the core's channels, the score sides and the detection used below
    // are all taken from it.
    const MiniGameScene kit = MiniGameSceneKit::Build(scene, options);

    engine::GameObject& arena = scene.CreateGameObject("Arena");
    auto& start = scene.CreateGameObject("Bunnies", &arena).AddComponent<BunnyStart>();
    start.states = kit.core->gameStateChannel;
    start.bus = kit.core->gameEventChannel;
    for (int player = 0; player < 2; ++player) {
        BazaarPartyScoreController* scoreSide = kit.scores[static_cast<size_t>(player)];
        // Each player's points object hangs under that player's score side and also passes its
        // points there.
        auto& points = scene.CreateGameObject(fmt::format("Points{}", player + 1), &scoreSide->gameObject())
                           .AddComponent<PointsScoreController>();
        points.player = player == 0 ? Agent::PlayerOne : Agent::PlayerTwo;
        points.scoreController = scoreSide;

        MakeSlope(arena, player);

        // Jumping hops the bunny: the nose rising 8 % of the player's height within 0.4 s.
        engine::GameObject& sensor = scene.CreateGameObject(player == 0 ? "HopSensor1" : "HopSensor2", &arena);
        auto& jump = sensor.AddComponent<RBEventTrigger>();
        // The same channel that BunnyStart gives to the hop handlers; on another one the jumps
        // would not reach the bunnies.
        jump.publishChannel = kit.core->gameEventChannel;
        jump.cooldown = kHopCooldown;
        jump.gameEvent->eventId = HopEvent(player);
        jump.gameEvent->type = TriggerType::MovementDistance;
        jump.gameEvent->detectionManager = kit.detection;
        jump.gameEvent->targetPoseLabels = {player == 0 ? CustomLabel::Key::Player1 : CustomLabel::Key::Player2, CustomLabel::Key::Nose};
        // Only rising counts, so coming down from a jump does not cause another hop.
        jump.gameEvent->measurementDirection = MeasurementDirection::UpOnly;
        jump.gameEvent->verticalDistance = 0.08f;
        jump.gameEvent->timeWindow = 0.4f;
        // Stored for BunnyStart, which connects it to the bunny's score when play starts.
        start.points[static_cast<size_t>(player)] = &points;
    }
}

}  // namespace Fizzmoor::BunnySlope
