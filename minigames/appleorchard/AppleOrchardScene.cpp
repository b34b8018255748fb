/*
 * Builds a scene where apples fall over two halves and two baskets, moved by the players' hips,
 * catch them. Build sets the random seed and layer rules, lets the shared kit create the game
 * core, scores and followers, then gives each player a points controller, a basket and an apple
 * tree. A tree watches the game state and drops tagged, labelled apples into its own container,
 * while the trigger inside a basket carries the AppleBasket that is handed the player's points
 * controller. The kit comes first because baskets and trees need its scores, followers and state
 * channel.
 */
#include "minigames/appleorchard/AppleOrchardScene.h"

#include "buildingblocks/followers/PoseFollower.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/time/Time.h"
#include "gameruntime/eventbus/GameStateChannel.h"
#include "gameruntime/sessions/PointsScoreController.h"
#include "minigames/common/AppleBasket.h"
#include "minigames/common/BodyPointChaser.h"
#include "minigames/common/MiniGameSceneKit.h"
#include "minigames/common/ParticleDots.h"
#include "minigames/common/SynthTones.h"

#include <fmt/format.h>

namespace Fizzmoor::AppleOrchard {
namespace {

using Fizzmoor::Common::AppleBasket;
using Fizzmoor::Common::CustomLabel;
using Fizzmoor::Common::MiniGameSceneKit;
using Fizzmoor::Common::ObjectLabel;

const engine::Color kRed = engine::Color::FromBytes(220, 40, 40);
const engine::Color kGold = engine::Color::FromBytes(255, 200, 30);
const engine::Color kWicker = engine::Color::FromBytes(200, 150, 80);

engine::GameObject& Child(engine::GameObject& parent, const char* name, glm::vec2 at) {
    engine::GameObject& child = parent.scene()->CreateGameObject(name, &parent);
    child.transform().SetLocalPosition({at, 0.0f});
    return child;
}

// An apple that falls past the baskets goes when it leaves the picture.
class AppleLife : public engine::Component {
public:
    void OnFrame() override {
        if (transform().position().y < -1.0f) engine::Destroy(&gameObject());
    }
};

// Drops one player's apples from the trees above their half while the game is active.
class AppleTree : public engine::Component {
public:
    int player = 0;
    std::shared_ptr<Common::GameStateChannel> states;
    engine::Ref<engine::GameObject> apples;  // their container

    void OnFrame() override {
        engine::GameObject* container = apples.get();
        if (!states || !container) return;
        const Common::GameState state = states->gameState.Value();
        // The wait stands still in the other states, so it goes on from where it stopped once play
        // resumes.
        if (state != Common::GameState::Playing && state != Common::GameState::CountingDown) return;
        wait_ -= engine::Time::deltaTime();
        if (wait_ > 0.0f) return;
        // The wait is set anew, not added to: a frame that overshoots by 0.1 s shifts the later
        // drops by 0.1 s, and a very long frame still drops one apple instead of catching up.
        wait_ = AppleOrchardScene::kDropSeconds;
        Drop(*container);
    }

private:
    void Drop(engine::GameObject& container) {
        const float side = player == 0 ? -1.0f : 1.0f;
        // The integer range leaves out its upper end, so with odds of 5 the draw is 0 to 4 and one
        // apple in five is golden.
        const bool golden = engine::Random::Range(0, AppleOrchardScene::kGoldenOdds) == 0;
        engine::GameObject& apple = container.scene()->CreateGameObject(golden ? "GoldenApple" : "Apple", &container);
        apple.SetTag(AppleBasket::kAppleTag);
        apple.SetLayer(AppleOrchardScene::kAppleLayer);
        // Player 0's x runs from -8.4 to -1.2 and player 1's from 1.2 to 8.4, so no apple starts
        // within 1.2 of the middle.
        apple.transform().SetPosition({side * engine::Random::Range(1.2f, 8.4f), 9.6f, 0.0f});
        auto& label = apple.AddComponent<ObjectLabel>();
        // The tag says just that this is an apple; the labels add whose it is and, with Positive,
        // that it is golden.
        label.AddLabel(player == 0 ? ObjectLabel::Key::PlayerOne : ObjectLabel::Key::PlayerTwo);
        if (golden) label.AddLabel(ObjectLabel::Key::Positive);
        auto& body = apple.AddComponent<engine::Rigidbody2D>();
        body.SetGravityScale(0.35f);
        body.SetMass(0.2f);
        apple.AddComponent<engine::CircleCollider2D>().SetRadius(0.22f);
        MiniGameSceneKit::Circle(apple, 0.24f, golden ? kGold : kRed, 14);
        MiniGameSceneKit::Rectangle(Child(apple, "Stalk", {0.0f, 0.25f}), {0.05f, 0.14f}, engine::Color::FromBytes(90, 60, 30), 15);
        MiniGameSceneKit::Circle(Child(apple, "Leaf", {0.09f, 0.27f}), 0.06f, engine::Color::FromBytes(60, 170, 60), 15);
        apple.AddComponent<AppleLife>();
    }

    // The first apple comes 0.3 s into play instead of after a full kDropSeconds.
    float wait_ = 0.3f;
};

// A player's basket at the hips: a wicker box open at the top with the catching trigger inside.
void MakeBasket(engine::Scene& scene, engine::GameObject& parent, int player, Common::PoseFollower& follower,
                Common::PointsScoreController& points) {
    const float side = player == 0 ? -1.0f : 1.0f;
    engine::GameObject& basket = scene.CreateGameObject(player == 0 ? "Basket1" : "Basket2", &parent);
    basket.SetLayer(AppleOrchardScene::kBasketLayer);
    basket.transform().SetPosition({side * 4.8f, 3.0f, 0.0f});
    auto& body = basket.AddComponent<engine::Rigidbody2D>();
    // Kinematic, so gravity and the apples landing in it do not push the basket about; the chaser
    // moves it.
    body.SetBodyType(engine::RigidbodyType2D::Kinematic);
    for (float wall : {-0.8f, 0.8f}) {
        engine::GameObject& part = Child(basket, "Wall", {wall, 0.0f});
        // Build's layer rules apply to kBasketLayer, so the parts with colliders are put on it
        // too, not just the parent.
        part.SetLayer(AppleOrchardScene::kBasketLayer);
        part.AddComponent<engine::BoxCollider2D>().SetSize({0.14f, 0.9f});
        MiniGameSceneKit::Rectangle(part, {0.14f, 0.9f}, kWicker, 12);
    }
    engine::GameObject& bottom = Child(basket, "Bottom", {0.0f, -0.42f});
    bottom.SetLayer(AppleOrchardScene::kBasketLayer);
    // The bottom reaches the walls' outer edges: they stand 0.8 to either side and are 0.14 thick,
    // so 1.6 + 0.14 = 1.74.
    bottom.AddComponent<engine::BoxCollider2D>().SetSize({1.74f, 0.12f});
    MiniGameSceneKit::Rectangle(basket, {1.5f, 0.8f}, MiniGameSceneKit::PlayerColor(player).WithAlpha(0.35f), 11);
    MiniGameSceneKit::Rectangle(bottom, {1.74f, 0.12f}, kWicker, 12);
    engine::GameObject& inside = Child(basket, "Inside", {0.0f, -0.05f});
    inside.SetLayer(AppleOrchardScene::kBasketLayer);
    auto& zone = inside.AddComponent<engine::BoxCollider2D>();
    // The zone spans 0.7 to either side, just within the walls' inner faces at 0.73. Its top is at
    // -0.05 + 0.325 = 0.275, below the rim at 0.45, so an apple has to come down between the walls
    // to touch it.
    zone.SetSize({1.4f, 0.65f});
    zone.SetIsTrigger(true);
    auto& catcher = inside.AddComponent<AppleBasket>();
    catcher.objectsRequired = 5;
    catcher.pointsScoreController = &points;
    auto& chaser = basket.AddComponent<Common::BodyPointChaser>();
    chaser.body = &body;
    chaser.points = {follower.GetPoseNodeObject(CustomLabel::Key::LeftHip), follower.GetPoseNodeObject(CustomLabel::Key::RightHip)};
    chaser.offset = {0.0f, 0.4f};
    chaser.maxSpeed = 20.0f;
    auto sound = Common::SynthTones::Win();
    // A Ref lets the callback find the basket gone and stay silent. The position is read when the
    // batch completes, so the sound comes from where the basket is then.
    engine::Ref<engine::GameObject> basketRef(&basket);
    catcher.onBatchCollected.Add([basketRef, sound] {
        if (engine::GameObject* b = basketRef.get()) {
            engine::AudioSource::PlayClipAtPoint(sound, {b->transform().position().x, 1.0f, -10.0f}, 0.6f);
        }
    });
}

}  // namespace

std::string AppleOrchardScene::RecordingPath() {
    return Common::MiniGameSceneKit::BundledRecordingPath("two-players-dodging.json");
}

void AppleOrchardScene::Register(AppleOrchardSceneSettings settings) {
    Common::MiniGameSceneKit::Register(kSceneName, &AppleOrchardScene::Build, std::move(settings));
}

void RegisterAppleOrchardScene(Lumo::DetectionInputOptions input) {
    Common::MiniGameSceneKit::RegisterOnInput<AppleOrchardSceneSettings>(AppleOrchardScene::kSceneName, &AppleOrchardScene::Build,
                                                                         std::move(input));
}

void AppleOrchardScene::Build(engine::Scene& scene, const AppleOrchardSceneSettings& settings) {
    using namespace Fizzmoor::Common;
    // Seeding comes before the trees draw their first numbers, so a given seed repeats the
    // sequence of draws. Without a seed the generator goes on from its present state.
    if (settings.randomSeed) engine::Random::InitState(*settings.randomSeed);
    // Apples fall through each other; the baskets touch only apples.
    engine::Physics2D::IgnoreLayerCollision(kAppleLayer, kAppleLayer);
    // The loop covers kBasketLayer itself as well, so the two baskets pass through each other.
    for (int layer = 0; layer < 32; ++layer) {
        if (layer != kAppleLayer) engine::Physics2D::IgnoreLayerCollision(kBasketLayer, layer);
    }

    MiniGameSceneOptions options;
    options.gameId = GameId::AppleOrchard;
    options.logName = "AppleOrchard";
    options.input = settings.input;
    options.bundledRecording = RecordingPath();
    options.withSetupScreen = settings.withSetupScreen;
    options.shortRule = LocalizedStringKey::MINIGAME_SHORT_RULE_APPLE_CATCH;
    const MiniGameScene kit = MiniGameSceneKit::Build(scene, options);

    engine::GameObject& arena = scene.CreateGameObject("Arena");
    // The orchard's canopy along the top of the picture.
    for (int k = 0; k < 12; ++k) {
        // Twelve circles run from -9.6 to -9.6 + 19.25 = 9.65. At 1.75 apart and 1.9 wide they
        // overlap, so the canopy has no gaps.
        const float x = -9.6f + 1.75f * static_cast<float>(k);
        MiniGameSceneKit::Circle(Child(arena, "Leaves", {x, 10.6f}), 0.95f, engine::Color::FromBytes(50, 130, 60).WithAlpha(0.85f), 4);
    }
    for (int player = 0; player < 2; ++player) {
        BazaarPartyScoreController* scoreSide = kit.scores[static_cast<size_t>(player)];
        auto& points = scene.CreateGameObject(fmt::format("Points{}", player + 1), &scoreSide->gameObject())
                           .AddComponent<PointsScoreController>();
        points.player = player == 0 ? Agent::PlayerOne : Agent::PlayerTwo;
        points.scoreController = scoreSide;
        MakeBasket(scene, arena, player, *kit.followers[static_cast<size_t>(player)], points);
        engine::GameObject& apples = scene.CreateGameObject(player == 0 ? "Apples1" : "Apples2", &arena);
        // Both trees sit on the one arena object; the separate containers keep the two players'
        // apples apart.
        auto& tree = arena.AddComponent<AppleTree>();
        tree.player = player;
        tree.states = kit.core->gameStateChannel;
        tree.apples = &apples;
    }
}

}  // namespace Fizzmoor::AppleOrchard
