/*
 * Builds the pecking game: for each player a beak on the nose, a container for bubbles and a
 * component that keeps filling it while the game runs. Each new bubble carries its own wiring,
 * which grows it, bursts it when it gets too big, or pops it when the owner's nose is inside. A
 * pop is signalled through the bubble's behaviour, while a burst signals nothing. The two sides
 * share the arena object and the game state channel, but each has its own container, so the limit
 * on bubbles counts per player.
 */
#include "minigames/peckerpopper/PeckerPopperScene.h"

#include "buildingblocks/followers/PoseFollower.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/time/Time.h"
#include "gameruntime/eventbus/GameStateChannel.h"
#include "gameruntime/sessions/PointsScoreController.h"
#include "minigames/common/BubbleBehaviour.h"
#include "minigames/common/MiniGameSceneKit.h"
#include "minigames/common/SynthTones.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace Fizzmoor::PeckerPopper {
namespace {

using Fizzmoor::Common::BubbleBehaviour;
using Fizzmoor::Common::CustomLabel;
using Fizzmoor::Common::MiniGameSceneKit;

// The offset is relative to the parent, so the child moves and scales along with it.
engine::GameObject& Child(engine::GameObject& parent, const char* name, glm::vec2 at) {
    engine::GameObject& child = parent.scene()->CreateGameObject(name, &parent);
    child.transform().SetLocalPosition({at, 0.0f});
    return child;
}

engine::Prefab Splash(engine::Color colour, int count) {
    return MiniGameSceneKit::ParticleBurstPrefab("Splash", {.color = colour,
                                                            .count = count,
                                                            .lifetime = {0.25f, 0.5f},
                                                            .speed = {1.5f, 4.0f},
                                                            .size = {0.08f, 0.16f},
                                                            .gravity = 0.2f});
}

// The scene's wiring of one bubble: it grows a step every kGrowSeconds (drawn bigger), its owner's
// beak (nose) inside it pops it, and at kBurstScale it bursts by itself for nothing.
class BubbleWiring : public engine::Component {
public:
    // The owner's index, 0 or 1. It picks both the signal sent on a pop and the colour of the
    // splash.
    int player = 0;
    engine::Ref<BubbleBehaviour> bubble;
    engine::Ref<engine::GameObject> beak;
    engine::Ref<engine::ShapeRenderer> skin;
    engine::Ref<engine::GameObject> shine;
    std::shared_ptr<engine::AudioClip> popSound;
    std::shared_ptr<engine::AudioClip> burstSound;

    // The order is grow, burst, then peck. A bubble that reaches the burst size in this frame is
    // gone before the beak is tested, so a peck in that same frame earns nothing.
    void OnFrame() override {
        BubbleBehaviour* b = bubble.get();
        if (!b) return;
        grown_ += engine::Time::deltaTime();
        // A loop, so that a long frame isn't lost: after 1.5 s at 0.7 s a step the bubble grows
        // twice and 0.1 s is carried over to the next frame.
        while (grown_ >= PeckerPopperScene::kGrowSeconds) {
            grown_ -= PeckerPopperScene::kGrowSeconds;
            b->IncrementScale();
        }
        const glm::vec3 at = transform().position();
        // From scale 1 this takes five steps, or 3.5 s. The early return skips the signals below,
        // which is why a burst gives no points.
        if (b->scale >= PeckerPopperScene::kBurstScale) {
            engine::Instantiate(Splash(engine::Color::FromBytes(200, 220, 255), 8), *gameObject().scene(), at);
            engine::AudioSource::PlayClipAtPoint(burstSound, {at.x, 1.0f, -10.0f}, 0.4f);
            engine::Destroy(&gameObject());
            return;
        }
        // The same radius is drawn and tested against the beak, so a bubble pops exactly at its
        // visible edge.
        const float radius = PeckerPopperScene::Radius(b->scale);
        if (engine::ShapeRenderer* s = skin.get()) s->radius = radius;
        // Keeps the highlight at the same relative spot as the bubble grows. At scale 1 the radius
        // is 0.38 and the offset about 0.15, which matches the place it was created at.
        if (engine::GameObject* g = shine.get()) g->transform().SetLocalPosition({-0.4f * radius, 0.4f * radius, 0.0f});
        const engine::GameObject* nose = beak.get();
        // With no nose in view the bubble still grows and bursts, but it can't be popped.
        if (!nose || !nose->activeInHierarchy()) return;
        const glm::vec3 tip = nose->transform().position();
        // Needed because a comparison with NaN is false: the distance test below would not return,
        // and the bubble would pop without being touched.
        if (!std::isfinite(tip.x) || !std::isfinite(tip.y)) return;
        // Depth is left out, so only the distance in the picture plane counts.
        if (glm::length(glm::vec2(tip.x - at.x, tip.y - at.y)) > radius) return;
        // Only the owner's beak is tested, so the signal goes to the owner. It is sent before the
        // object is destroyed.
        if (player == 0) {
            b->SignalKilledByPlayer1();
        } else {
            b->SignalKilledByPlayer2();
        }
        // Bigger bubbles splash more: 9 particles at scale 1, 21 at scale 5.
        engine::Instantiate(Splash(MiniGameSceneKit::PlayerColor(player), 6 + 3 * b->scale), *gameObject().scene(), at);
        engine::AudioSource::PlayClipAtPoint(popSound, {at.x, 1.0f, -10.0f}, 0.6f);
        engine::Destroy(&gameObject());
    }

private:
    // Seconds since the last growth step, less than kGrowSeconds once the loop in OnFrame is done.
    float grown_ = 0.0f;
};

// Blows the bubbles of one player while the game is active: around where the player's head is,
// on their own half, never more than kMostBubbles at once.
class BubbleBlower : public engine::Component {
public:
    int player = 0;
    std::shared_ptr<Common::GameStateChannel> states;
    engine::Ref<engine::GameObject> beak;
    engine::Ref<engine::GameObject> bubbles;  // their container
    std::shared_ptr<engine::AudioClip> popSound = Common::SynthTones::Hit();
    std::shared_ptr<engine::AudioClip> burstSound = Common::SynthTones::Tick();

    // The wait runs down only while the game is counting down or playing; in other states it
    // stands still and no bubble is made.
    void OnFrame() override {
        engine::GameObject* container = bubbles.get();
        if (!states || !container) return;
        const Common::GameState state = states->gameState.Value();
        if (state != Common::GameState::Playing && state != Common::GameState::CountingDown) return;
        wait_ -= engine::Time::deltaTime();
        if (wait_ > 0.0f) return;
        // Set before the count is checked, so with a full container the next try comes a whole 1.1
        // s later and not in the frame a place becomes free. At most one bubble is made per frame,
        // however long the frame was.
        wait_ = PeckerPopperScene::kSpawnSeconds;
        // The container's direct children are counted, so nothing but bubbles may be parented to
        // it.
        if (container->transform().childCount() >= PeckerPopperScene::kMostBubbles) return;
        Blow(*container);
    }

private:
    void Blow(engine::GameObject& container) {
        const float side = player == 0 ? -1.0f : 1.0f;
        // Near the head when it is seen, else in the middle of the half; always inside the half.
        glm::vec2 centre{side * 4.8f, 6.5f};
        // Tracking can lose the nose or give a position that isn't finite; the centre then stays
        // at the default in the middle of the half.
        if (const engine::GameObject* nose = beak.get(); nose && nose->activeInHierarchy()) {
            const glm::vec3 tip = nose->transform().position();
            if (std::isfinite(tip.x) && std::isfinite(tip.y)) centre = {tip.x, tip.y};
        }
        // The clamp keeps a 0.6 gap on each side of the middle line. If player 0 leans over to x =
        // 2, the draw gives -1 to 5 and the result lies between -1 and -0.6, still on the left
        // half.
        const float x = std::clamp(centre.x + engine::Random::Range(-3.0f, 3.0f), player == 0 ? -9.0f : 0.6f, player == 0 ? -0.6f : 9.0f);
        // The range reaches further down than up, so bubbles tend to appear a little below the
        // head. From the default height of 6.5 they land between 4.7 and 7.5.
        const float y = std::clamp(centre.y + engine::Random::Range(-1.8f, 1.0f), 3.0f, 8.7f);
        engine::GameObject& object = container.scene()->CreateGameObject(fmt::format("Bubble{}", player + 1), &container);
        // Built inactive, so the bubble has its state channel when it is created.
        object.SetActive(false);
        object.transform().SetPosition({x, y, 0.0f});
        auto& skin = MiniGameSceneKit::Circle(object, PeckerPopperScene::Radius(1), engine::Color::FromBytes(170, 215, 255).WithAlpha(0.55f), 12);
        engine::GameObject& shine = Child(object, "Shine", {-0.15f, 0.15f});
        MiniGameSceneKit::Circle(shine, 0.09f, engine::Color::FromBytes(255, 255, 255).WithAlpha(0.9f), 13);
        auto& bubble = object.AddComponent<BubbleBehaviour>();
        bubble.gameStateChannel = states;
        auto& wiring = object.AddComponent<BubbleWiring>();
        wiring.player = player;
        wiring.bubble = &bubble;
        wiring.beak = beak;
        wiring.skin = &skin;
        wiring.shine = &shine;
        wiring.popSound = popSound;
        wiring.burstSound = burstSound;
        // Switched on last, when the channel and all the references are in place.
        object.SetActive(true);
    }

    // Starts at zero, so the first bubble comes in the first frame of an active state.
    float wait_ = 0.0f;
};

// The woodpecker's beak on the player's nose.
void MakeBeak(engine::GameObject& nose, int player) {
    // A child of the nose, so it follows the player's head without code of its own.
    engine::GameObject& beak = Child(nose, "Beak", {0.0f, 0.0f});
    const float side = player == 0 ? 1.0f : -1.0f;  // points towards the middle
    auto& tip = beak.AddComponent<engine::ShapeRenderer>();
    tip.shape = engine::ShapeKind::Polygon;
    // A triangle 0.24 high at the nose and 0.45 long. It is only drawn: the hit test uses the
    // nose's own position, not this point.
    tip.points = {{0.0f, 0.12f}, {side * 0.45f, 0.0f}, {0.0f, -0.12f}};
    tip.color = engine::Color::FromBytes(255, 190, 40);
    tip.sortingOrder = 20;
    MiniGameSceneKit::Circle(Child(nose, "Crest", {0.0f, 0.35f}), 0.16f, MiniGameSceneKit::PlayerColor(player), 19);
}

}  // namespace

// Scale 1 gives 0.38 and scale 5 gives 0.90. Anything below 1 counts as 1, so the radius can't
// shrink to nothing or turn negative.
float PeckerPopperScene::Radius(int scale) { return 0.25f + 0.13f * static_cast<float>(std::max(1, scale)); }

std::string PeckerPopperScene::RecordingPath() {
    return Common::MiniGameSceneKit::BundledRecordingPath("two-players-catching-lettuce.json");
}

void PeckerPopperScene::Register(PeckerPopperSceneSettings settings) {
    Common::MiniGameSceneKit::Register(kSceneName, &PeckerPopperScene::Build, std::move(settings));
}

void RegisterPeckerPopperScene(Lumo::DetectionInputOptions input) {
    Common::MiniGameSceneKit::RegisterOnInput<PeckerPopperSceneSettings>(PeckerPopperScene::kSceneName, &PeckerPopperScene::Build, std::move(input));
}

void PeckerPopperScene::Build(engine::Scene& scene, const PeckerPopperSceneSettings& settings) {
    using namespace Fizzmoor::Common;
    // Done before anything is built, so that every random draw of the scene comes after the seed.
    // Without a seed the generator is left as it is.
    if (settings.randomSeed) engine::Random::InitState(*settings.randomSeed);

    MiniGameSceneOptions options;
    options.gameId = GameId::PeckerPopper;
    options.logName = "PeckerPopper";
    options.input = settings.input;
    options.bundledRecording = RecordingPath();
    options.withSetupScreen = settings.withSetupScreen;
    options.shortRule = LocalizedStringKey::MINIGAME_SHORT_RULE_PECKER_POPPER;
    const MiniGameScene kit = MiniGameSceneKit::Build(scene, options);

    engine::GameObject& arena = scene.CreateGameObject("Arena");
    for (int player = 0; player < 2; ++player) {
        // The player's points, pushed to the side's score controller; the bubbles find them.
        BazaarPartyScoreController* scoreSide = kit.scores[static_cast<size_t>(player)];
        auto& points = scene.CreateGameObject(fmt::format("Points{}", player + 1), &scoreSide->gameObject())
                           .AddComponent<PointsScoreController>();
        points.player = player == 0 ? Agent::PlayerOne : Agent::PlayerTwo;
        points.scoreController = scoreSide;

        PoseFollower& follower = *kit.followers[static_cast<size_t>(player)];
        engine::GameObject* nose = follower.GetPoseNodeObject(CustomLabel::Key::Nose);
        // The nose node may be missing. Then there is no beak, bubbles appear around the default
        // spot, and each one lasts until it bursts.
        if (nose) MakeBeak(*nose, player);
        engine::GameObject& bubbles = scene.CreateGameObject(fmt::format("Bubbles{}", player + 1), &arena);
        // Both blowers sit on the one arena object; the player index and the container keep them
        // apart.
        auto& blower = arena.AddComponent<BubbleBlower>();
        blower.player = player;
        blower.states = kit.core->gameStateChannel;
        blower.beak = nose;
        blower.bubbles = &bubbles;
    }
}

}  // namespace Fizzmoor::PeckerPopper
