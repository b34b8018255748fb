/*
 * Builds the court, ball, scoring rule and two characters in code and wires them to the core,
 * session and pose followers that the shared kit provides. Tracked chests drive CharacterWalk in
 * the physics step, while DevidozBehaviour turns contacts with the ball into bumps. When the ball
 * touches the ground, GroundWatch passes its position to RallyRule, which scores the point and
 * starts the next serve. The kit has to be built first, because the ball, the rule and the
 * characters all take references from it.
 */
#include "minigames/volleyball/VolleyballScene.h"

#include "buildingblocks/followers/PoseFollower.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Collision2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/storage/AppPaths.h"
#include "engine/time/Time.h"
#include "gameruntime/definitions/ObjectLabel.h"
#include "gameruntime/scores/PointsScore.h"
#include "minigames/common/MiniGameSceneKit.h"
#include "minigames/common/SynthTones.h"
#include "minigames/common/VolleyballBehaviour.h"
#include "minigames/volleyball/DevidozBehaviour.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace Fizzmoor::Volleyball {
namespace {

using Fizzmoor::Common::CustomLabel;
using Fizzmoor::Common::GameState;
using Fizzmoor::Common::MiniGameSceneKit;
using Fizzmoor::Common::SynthTones;

constexpr float kHalfWidth = MiniGameSceneKit::kWorldWidth * 0.5f;
// Serves both as the height of a character's centre above the ground and as the margin between
// that centre and the wall or the net.
constexpr float kBodyRadius = 0.8f;
// The character leans into its bump towards the net, so a ball dropped on its middle goes back
// over the net rather than straight up.
constexpr float kLeanDegrees = 20.0f;
constexpr glm::vec2 kBodySize{1.6f, 1.3f};

// The position is local to the parent, so children of a character move and lean with it.
engine::GameObject& Child(engine::GameObject& parent, const char* name, glm::vec2 at) {
    engine::GameObject& child = parent.scene()->CreateGameObject(name, &parent);
    child.transform().SetLocalPosition({at, 0.0f});
    return child;
}

// Walks the character along the ground under its player's chest (spread about the middle), kept
// on its own half; its arms show when both are up.
class CharacterWalk : public engine::Component {
public:
    engine::Ref<engine::GameObject> chest;
    engine::Ref<engine::Rigidbody2D> body;
    engine::Ref<engine::Animator> animator;
    std::array<engine::Ref<engine::GameObject>, 2> arms;
    int player = 0;
    float velocity = 0.0f;

    // Issues no move while the chest is missing or inactive. The limits keep the centre 1.15 from
    // the middle (0.35 for the net plus the 0.8 margin): for player 0 a chest at x -0.5 asks for
    // -0.75 and is held at -1.15, while one at -4 gives -6.
    void OnPhysicsStep() override {
        if (!chest || !body || !chest->activeInHierarchy()) return;
        const float wanted = VolleyballScene::kBodySpread * chest->transform().position().x;
        const float lo = player == 0 ? -kHalfWidth + kBodyRadius : 0.35f + kBodyRadius;
        const float hi = player == 0 ? -0.35f - kBodyRadius : kHalfWidth - kBodyRadius;
        const float x = std::clamp(wanted, lo, hi);
        // A NaN compares false with both limits and would pass through the clamp unchanged, so it
        // is stopped here before it reaches the body. Infinities have already become one of the
        // limits.
        if (!std::isfinite(x)) return;
        body->MovePosition({x, VolleyballScene::kGroundY + kBodyRadius});
    }

    void OnFrame() override {
        // Reads back the animator flag that DevidozBehaviour::OnFrame sets, so the drawn arms
        // follow the same state as the animation. SetActive is called just when an arm's state
        // differs.
        const bool up = animator && animator->GetBool(DevidozBehaviour::kIsArmUp);
        for (const auto& arm : arms) {
            if (arm && arm->activeSelf() != up) arm->SetActive(up);
        }
    }
};

// A ball on the ground is a point for the player on the other half, and the next serve drops onto
// the side that lost it.
class RallyRule : public engine::Component {
public:
    engine::Ref<Fizzmoor::Common::PartyGameCore> gameCore;
    engine::Ref<Fizzmoor::Common::BazaarPartyGameSessionController> sessionController;
    engine::Ref<Fizzmoor::Common::VolleyballBehaviour> ball;
    // Shared with the score controllers; BallLanded changes these same objects in place and then
    // passes them on.
    std::array<std::shared_ptr<Fizzmoor::Common::PointsScore>, 2> scores;
    std::shared_ptr<engine::AudioClip> pointSound = SynthTones::Win();

    // Creates the scores even when there is no session controller, because BallLanded dereferences
    // them without a check and so must not run before this.
    void OnStarted() override {
        for (int i = 0; i < 2; ++i) {
            scores[i] = std::make_shared<Fizzmoor::Common::PointsScore>(i, true);
            if (auto* controller = sessionController ? sessionController->GetScoreController(i) : nullptr) {
                controller->SetScore(scores[i], true);
            }
        }
    }

    // Awards the point and serves again. Landings outside play and countdown are ignored, so a
    // ball that drops once the game is ending changes no score.
    void BallLanded(glm::vec2 at) {
        Fizzmoor::Common::VolleyballBehaviour* served = ball.get();
        if (!gameCore || !served) return;
        const GameState state = gameCore->state.Value();
        if (state != GameState::Playing && state != GameState::CountingDown) return;
        // The half is judged by the sign of x: a landing at -2 scores for player 1, one at 3 for
        // player 0. Exactly 0 counts as the right half.
        const int scorer = at.x < 0.0f ? 1 : 0;
        scores[scorer]->mLastDelta = 1;
        scores[scorer]->mValue += 1;
        if (auto* controller = sessionController ? sessionController->GetScoreController(scorer) : nullptr) {
            controller->UpdateScore(scores[scorer], glm::vec2(at.x, at.y + 1.0f));
        }
        engine::LogInfo(fmt::format("DevidozVolleyball: point for player {} ({} - {})", scorer + 1, scores[0]->mValue,
                                    scores[1]->mValue));
        engine::AudioSource::PlayClipAtPoint(pointSound, {at.x, at.y, -10.0f}, 0.6f);
        // Player 1 scores when the ball fell on the left, so the left side lost the point and gets
        // the serve.
        if (scorer == 1) served->ServeOnLeftSide();
        else served->ServeOnRightSide();
    }
};

// Tells the rule where the ball touched the ground.
class GroundWatch : public engine::Component {
public:
    engine::Ref<RallyRule> rule;

    // This component has to sit on the ground object to receive its contacts. It passes on the
    // centre of the ball rather than the contact point, and the label check keeps other bodies
    // from scoring.
    void OnContactBegan2D(const engine::Collision2D& collision) override {
        if (!collision.collider || !rule) return;
        const auto* label = collision.collider->gameObject().GetComponent<Fizzmoor::Common::ObjectLabel>();
        if (!label || !label->HasLabel(Fizzmoor::Common::ObjectLabel::Key::Ball)) return;
        rule->BallLanded(glm::vec2(collision.collider->gameObject().transform().position()));
    }
};

// The parameter names come from DevidozBehaviour, which sets them by hash, so both sides must use
// the same constants. The trigger leads into Toss, and Toss goes back to Walk without a condition
// of its own.
std::shared_ptr<engine::AnimatorController> CharacterAnimations() {
    using engine::AnimatorCondition;
    return engine::AnimatorController::Create(
        "Devidoz",
        {{DevidozBehaviour::kIsWalking, engine::AnimatorControllerParameterType::Bool},
         {DevidozBehaviour::kIsArmUp, engine::AnimatorControllerParameterType::Bool},
         {DevidozBehaviour::kTossBall, engine::AnimatorControllerParameterType::Trigger}},
        {{"Walk", 1.0f, 30.0f, true, {}}, {"Toss", 0.3f, 30.0f, false, {}}},
        {{"Walk", "Walk"}, {"Toss", "Toss"}},
        {{"", "Toss", {{AnimatorCondition::Mode::If, DevidozBehaviour::kTossBall, 0.0f}}},
         {"Toss", "Walk", {}, true, 1.0f}},
        "Walk");
}

}  // namespace

std::string VolleyballScene::RecordingPath() {
    return Common::MiniGameSceneKit::BundledRecordingPath("two-players-volleying.json");
}

void VolleyballScene::Register(VolleyballSceneSettings settings) {
    Common::MiniGameSceneKit::Register(kSceneName, &Build, std::move(settings));
}

void VolleyballScene::Build(engine::Scene& scene, const VolleyballSceneSettings& settings) {
    using namespace Fizzmoor::Common;
    // Seeding comes before anything is built, so random draws made during the build follow the
    // seed too. Without a seed the generator keeps its current state.
    if (settings.randomSeed) engine::Random::InitState(*settings.randomSeed);

    MiniGameSceneOptions options;
    options.gameId = GameId::DevidozVolleyball;
    options.logName = "DevidozVolleyball";
    options.input = settings.input;
    options.bundledRecording = RecordingPath();
    options.withSetupScreen = settings.withSetupScreen;
    options.shortRule = LocalizedStringKey::MINIGAME_SHORT_RULE_DEVIDOZ_VOLLEYBALL;
    const MiniGameScene kit = MiniGameSceneKit::Build(scene, options);

    // The court: sand, the net, walls at the picture's edges.
    engine::GameObject& court = scene.CreateGameObject("Court");
    // The centre lies half the box's height below kGroundY, which puts the top surface exactly at
    // 0.3. The extra 2 units of width carry the ground out to the outer faces of the walls.
    engine::GameObject& ground = MiniGameSceneKit::StaticBox(scene, court, "Ground", {0.0f, kGroundY - 0.5f}, {kHalfWidth * 2.0f + 2.0f, 1.0f});
    MiniGameSceneKit::Rectangle(ground, {kHalfWidth * 2.0f + 2.0f, 1.0f}, engine::Color::FromBytes(235, 205, 140), 2);
    // Stands on the ground: the centre is at 0.3 + 1.8 = 2.1 and the top at 3.9. The box is 0.3
    // wide although the net is drawn only 0.12 wide.
    engine::GameObject& net = MiniGameSceneKit::StaticBox(scene, court, "Net", {0.0f, kGroundY + kNetHeight * 0.5f}, {0.3f, kNetHeight});
    MiniGameSceneKit::Rectangle(net, {0.12f, kNetHeight}, engine::Color::FromBytes(245, 245, 245), 3);
    MiniGameSceneKit::Rectangle(Child(net, "Tape", {0.0f, kNetHeight * 0.5f}), {0.3f, 0.15f}, engine::Color::FromBytes(220, 60, 60), 4);
    // Each wall is 1 wide and centred half a unit outside the court, so its inner face lies at
    // kHalfWidth. It reaches from y -2 to 18, above the ball's starting height of 12.
    for (float side : {-1.0f, 1.0f}) {
        MiniGameSceneKit::StaticBox(scene, court, side < 0 ? "LeftWall" : "RightWall", {side * (kHalfWidth + 0.5f), 8.0f}, {1.0f, 20.0f});
    }

    // The ball, and the marker at the top that shows it while it is above the picture.
    engine::GameObject& indicator = scene.CreateGameObject("BallIndicator");
    indicator.transform().SetPosition({0.0f, 8.9f, 0.0f});
    engine::GameObject& arrow = Child(indicator, "Arrow", {0.0f, 0.0f});
    auto& arrowShape = arrow.AddComponent<engine::ShapeRenderer>();
    arrowShape.shape = engine::ShapeKind::Polygon;
    arrowShape.points = {{-0.35f, 0.0f}, {0.35f, 0.0f}, {0.0f, 0.45f}};
    arrowShape.color = engine::Color::FromBytes(255, 140, 30);
    arrowShape.sortingOrder = 30;
    arrow.SetActive(false);
    engine::GameObject& ballObject = scene.CreateGameObject("Ball");
    ballObject.transform().SetPosition({-6.0f, 12.0f, 0.0f});
    // Both GroundWatch and DevidozBehaviour look for this label; without it the ball would neither
    // score nor be bumped.
    ballObject.AddComponent<ObjectLabel>().labels = {ObjectLabel::Key::Ball};
    auto& ballBody = ballObject.AddComponent<engine::Rigidbody2D>();
    // With no gravity at the start, the ball stays at its starting height instead of dropping as
    // soon as the scene runs.
    ballBody.SetGravityScale(0.0f);
    ballBody.SetUseAutoMass(false);
    // The fixed mass sets how hard the bumps feel: an impulse of 2.5 changes the speed by 2.5 /
    // 0.2 = 12.5, and the arms-up impulse of 4.25 by 21.25. A change here rescales both.
    ballBody.SetMass(0.2f);
    auto& ballShape = ballObject.AddComponent<engine::CircleCollider2D>();
    ballShape.SetRadius(0.45f);
    ballShape.SetBounciness(0.3f);
    MiniGameSceneKit::Circle(ballObject, 0.45f, engine::Color::FromBytes(250, 250, 245), 20);
    MiniGameSceneKit::Rectangle(Child(ballObject, "Seam", {0.0f, 0.0f}), {0.9f, 0.08f}, engine::Color::FromBytes(40, 110, 220), 21);
    auto& ball = ballObject.AddComponent<VolleyballBehaviour>();
    ball.gameStateChannel = kit.core->gameStateChannel;
    ball.rigidbody2d = &ballBody;
    ball.ballIndicator = &indicator;
    ball.indicatorImage = &arrow;

    engine::GameObject& ruleObject = scene.CreateGameObject("RallyRule");
    auto& rule = ruleObject.AddComponent<RallyRule>();
    rule.gameCore = kit.core;
    rule.sessionController = kit.session;
    rule.ball = &ball;
    ground.AddComponent<GroundWatch>().rule = &rule;

    const std::shared_ptr<engine::AudioClip> bump = SynthTones::Tick();
    for (int player = 0; player < 2; ++player) {
        PoseFollower& follower = *kit.followers[static_cast<size_t>(player)];
        const engine::Color colour = MiniGameSceneKit::PlayerColor(player);
        engine::GameObject& character = scene.CreateGameObject(fmt::format("Devidoz{}", player + 1));
        character.transform().SetPosition({(player == 0 ? -6.0f : 6.0f), kGroundY + kBodyRadius, 0.0f});
        // A negative angle turns clockwise, so the left character tips towards +x and the right
        // one towards -x, both facing the net. A hit square on the top leaves at 20 degrees,
        // inside the 38 degree rebound bound.
        character.transform().SetEulerAngles({0.0f, 0.0f, player == 0 ? -kLeanDegrees : kLeanDegrees});
        auto& body = character.AddComponent<engine::Rigidbody2D>();
        // A kinematic body is not pushed by the ball or by gravity; it moves through
        // CharacterWalk's MovePosition calls.
        body.SetBodyType(engine::RigidbodyType2D::Kinematic);
        character.AddComponent<engine::BoxCollider2D>().SetSize(kBodySize);
        MiniGameSceneKit::Rectangle(character, kBodySize, colour, 10);
        for (float side : {-1.0f, 1.0f}) {
            MiniGameSceneKit::Circle(Child(character, "Eye", {0.28f * side, 0.25f}), 0.13f, engine::Color::FromBytes(255, 255, 255), 11);
            MiniGameSceneKit::Circle(Child(character, "Pupil", {0.28f * side, 0.22f}), 0.06f, engine::Color::FromBytes(20, 20, 20), 12);
        }
        auto& animator = character.AddComponent<engine::Animator>();
        animator.SetController(CharacterAnimations());
        auto& devidoz = character.AddComponent<DevidozBehaviour>();
        devidoz.gameStateChannel = kit.core->gameStateChannel;
        devidoz.animator = &animator;
        devidoz.leftHand = follower.GetPoseNodeObject(CustomLabel::Key::LeftWrist);
        devidoz.rightHand = follower.GetPoseNodeObject(CustomLabel::Key::RightWrist);
        devidoz.chest = follower.GetPoseNodeObject(CustomLabel::Key::Chest);
        // Holds the character through a Ref and tests it when the sound plays, falling back to the
        // origin if it is gone.
        devidoz.onHitBall.Add([bump, c = engine::Ref<engine::GameObject>(&character)] {
            const glm::vec3 at = c ? c->transform().position() : glm::vec3(0.0f);
            engine::AudioSource::PlayClipAtPoint(bump, {at.x, at.y, -10.0f}, 0.7f);
        });
        auto& walk = character.AddComponent<CharacterWalk>();
        // The same chest node drives both the walking and the arms-up comparison, so the two
        // cannot follow different players.
        walk.chest = devidoz.chest;
        walk.body = &body;
        walk.animator = &animator;
        walk.player = player;
        for (int side = 0; side < 2; ++side) {
            const float s = side == 0 ? -1.0f : 1.0f;
            engine::GameObject& arm = Child(character, "Arm", {0.75f * s, 0.85f});
            MiniGameSceneKit::Rectangle(arm, {0.16f, 0.8f}, colour, 9);
            // Arms start hidden and stay so until CharacterWalk::OnFrame sees the arms-up flag.
            arm.SetActive(false);
            walk.arms[side] = &arm;
        }
    }
}

}  // namespace Fizzmoor::Volleyball
