/*
 * Builds a two-player air hockey table in code and runs its rules. Build has the shared kit make
 * the game core, session and pose followers, then adds the rule object, table, goals, idle
 * detectors and strikers; the rule comes early because the callbacks of goals and detectors point
 * to it. In play, StrikerWalk moves each striker after a tracked wrist, and a puck in a goal
 * trigger leads to HockeyRule::Goal, which scores for the other player. Goals, idle detectors and
 * the rule's own clocks all end in NewPuck, which replaces the puck.
 */
#include "minigames/airhockey/AirHockeyScene.h"

#include "buildingblocks/followers/PoseFollower.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Scene.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/storage/AppPaths.h"
#include "engine/time/Time.h"
#include "gameruntime/definitions/ObjectLabel.h"
#include "gameruntime/scores/PointsScore.h"
#include "minigames/airhockey/HockeyPlayerBehaviour.h"
#include "minigames/airhockey/IdleDetectorToggler.h"
#include "minigames/airhockey/ObjectContainedInTriggerTimer.h"
#include "minigames/common/MiniGameSceneKit.h"
#include "minigames/common/SynthTones.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace Fizzmoor::AirHockey {
namespace {

using Fizzmoor::Common::CustomLabel;
using Fizzmoor::Common::GameState;
using Fizzmoor::Common::MiniGameSceneKit;
using Fizzmoor::Common::ObjectLabel;
using Fizzmoor::Common::SynthTones;

constexpr float kHalfWidth = MiniGameSceneKit::kWorldWidth * 0.5f;
constexpr float kMiddleY = 0.5f * (AirHockeyScene::kTableBottom + AirHockeyScene::kTableTop);
constexpr float kStrikerRadius = 0.6f;

// Makes a child of `parent` at `at` in the parent's own coordinates, so it moves and turns along
// with it.
engine::GameObject& Child(engine::GameObject& parent, const char* name, glm::vec2 at) {
    engine::GameObject& child = parent.scene()->CreateGameObject(name, &parent);
    child.transform().SetLocalPosition({at, 0.0f});
    return child;
}

// A rail of the table: a static box the puck bounces off without loss, drawn unless hidden.
engine::GameObject& Rail(engine::Scene& scene, engine::GameObject& parent, const char* name, glm::vec2 centre, glm::vec2 size,
                         bool visible = true) {
    engine::GameObject& object = MiniGameSceneKit::StaticBox(scene, parent, name, centre, size);
    // Full bounce on rail and puck alike keeps the puck moving; its small drag is what slows it
    // between hits.
    object.GetComponent<engine::BoxCollider2D>()->SetBounciness(1.0f);
    if (visible) MiniGameSceneKit::Rectangle(object, size, engine::Color::FromBytes(60, 90, 160), 3);
    return object;
}

// The recipe for a puck, run anew for each one made. The Ball label is what the goal and idle
// triggers look for through PuckEntry, so without it no goal would count.
engine::Prefab PuckTemplate() {
    return engine::Prefab{"Puck", [](engine::GameObject& root) {
        root.SetTag(HockeyPlayerBehaviour::kBallTag);
        root.AddComponent<ObjectLabel>().labels = {ObjectLabel::Key::Ball};
        auto& body = root.AddComponent<engine::Rigidbody2D>();
        // The table is seen from above, so nothing may pull the puck towards the bottom rail.
        body.SetGravityScale(0.0f);
        body.SetDrag(0.02f);
        // Turned off so that the mass is the 0.5 set next and not one worked out from the
        // collider.
        body.SetUseAutoMass(false);
        body.SetMass(0.5f);
        auto& shape = root.AddComponent<engine::CircleCollider2D>();
        shape.SetRadius(0.4f);
        shape.SetBounciness(1.0f);
        MiniGameSceneKit::Circle(root, 0.4f, engine::Color::FromBytes(25, 25, 30), 20);
        MiniGameSceneKit::Circle(Child(root, "Rim", {0.0f, 0.0f}), 0.3f, engine::Color::FromBytes(230, 60, 60), 21);
    }};
}

// Moves the striker after its player's hand, kept on its own half of the table.
class StrikerWalk : public engine::Component {
public:
    engine::Ref<engine::GameObject> hand;
    engine::Ref<engine::Rigidbody2D> body;
    int player = 0;

    void OnPhysicsStep() override {
        // With no hand to follow, the striker stays where it was last put.
        if (!hand || !body || !hand->activeInHierarchy()) return;
        const glm::vec3 p = hand->transform().position();
        // std::clamp hands a NaN straight through, so a bad position has to be stopped before it
        // reaches the body.
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
        // The limits are for the centre: its own radius of 0.6 plus 0.3 keeps it at least 0.9 from
        // the middle line. Player 0 has the negative side, player 1 the positive one, and the two
        // strikers can't touch.
        const float lo = player == 0 ? -kHalfWidth + kStrikerRadius : 0.3f + kStrikerRadius;
        const float hi = player == 0 ? -0.3f - kStrikerRadius : kHalfWidth - kStrikerRadius;
        body->MovePosition({std::clamp(p.x, lo, hi),
                            std::clamp(p.y, AirHockeyScene::kTableBottom + kStrikerRadius, AirHockeyScene::kTableTop - kStrikerRadius)});
    }
};

// Goals, points and pucks: one puck on the table at a time, pushed off from the middle towards a
// random side; a goal scores for the player on the other side.
class HockeyRule : public engine::Component {
public:
    // Set by Build right after the component is added, as is sessionController; the methods cope
    // with either being empty.
    engine::Ref<Fizzmoor::Common::PartyGameCore> gameCore;
    engine::Ref<Fizzmoor::Common::BazaarPartyGameSessionController> sessionController;
    engine::Prefab puckTemplate = PuckTemplate();
    // The puck now in play, empty before the first serve and after the game's end.
    engine::Ref<engine::GameObject> puck;
    std::array<std::shared_ptr<Fizzmoor::Common::PointsScore>, 2> scores;
    std::shared_ptr<engine::AudioClip> goalSound = SynthTones::Win();
    // Stays true after the first serve, so OnFrame serves once; later pucks come from goals, the
    // clocks below and the idle detectors.
    bool started = false;
    // Faster pucks could pass through a rail in one step.
    static constexpr float kMaxPuckSpeed = 14.0f;
    // A puck slower than this for kDeadPuckSeconds is served again from the middle.
    static constexpr float kDeadPuckSpeed = 0.8f;
    static constexpr float kDeadPuckSeconds = 3.0f;
    // Seconds in a row the puck has been slow; one faster step sets it back to zero.
    float slowFor = 0.0f;
    // A puck that no goal has taken this long after its serve is served again.
    static constexpr float kServeSeconds = 8.0f;
    // Seconds since the serve. Unlike slowFor, it is reset by NewPuck alone.
    float inPlayFor = 0.0f;

    void OnStarted() override {
        for (int i = 0; i < 2; ++i) {
            // Made even when a player has no score controller, because Goal counts and logs from
            // this array.
            scores[i] = std::make_shared<Fizzmoor::Common::PointsScore>(i, true);
            if (auto* controller = sessionController ? sessionController->GetScoreController(i) : nullptr) {
                controller->SetScore(scores[i], true);
            }
        }
    }

    void OnFrame() override {
        if (!gameCore) return;
        const GameState state = gameCore->state.Value();
        if (!started && state == GameState::Playing) {
            started = true;
            NewPuck();
        }
        if (state == GameState::Ending && puck) engine::Destroy(puck.get());
    }

    void OnPhysicsStep() override {
        engine::Rigidbody2D* body = puck ? puck->GetComponent<engine::Rigidbody2D>() : nullptr;
        // Between pucks the clocks stand still.
        if (!body) return;
        const glm::vec2 v = body->velocity();
        const float speed = std::sqrt(v.x * v.x + v.y * v.y);
        // Scales both parts alike, so the direction is kept: (12, 16) has speed 20, is multiplied
        // by 0.7 and becomes (8.4, 11.2), speed 14.
        if (speed > kMaxPuckSpeed) body->SetVelocity(v * (kMaxPuckSpeed / speed));
        slowFor = speed < kDeadPuckSpeed ? slowFor + engine::Time::fixedDeltaTime() : 0.0f;
        inPlayFor += engine::Time::fixedDeltaTime();
        // The speed limit and the clocks above run in every state, but a clock may replace the
        // puck only while playing.
        if (!gameCore || gameCore->state.Value() != GameState::Playing) return;
        if (slowFor >= kDeadPuckSeconds || inPlayFor >= kServeSeconds) {
            engine::LogInfo(slowFor >= kDeadPuckSeconds ? "AirHockey: the puck stopped; a new one from the middle"
                                                        : "AirHockey: no goal for a while; a new puck from the middle");
            NewPuck();
        }
    }

    // Replaces the puck. Both clocks restart first, since otherwise the next physics step could
    // serve again at once, and the old puck is destroyed before the new one is stored.
    void NewPuck() {
        slowFor = 0.0f;
        inPlayFor = 0.0f;
        if (puck) engine::Destroy(puck.get());
        engine::GameObject& made = engine::Instantiate(puckTemplate, *gameObject().scene(), glm::vec3(0.0f, kMiddleY, 0.0f));
        const float side = engine::Random::Value() < 0.5f ? -1.0f : 1.0f;
        // Sideways speed is always 7, so each serve heads for a goal end. With up to 3 upwards or
        // downwards the total stays below about 7.7, well under the limit of 14.
        made.GetComponent<engine::Rigidbody2D>()->SetVelocity({side * 7.0f, engine::Random::Range(-3.0f, 3.0f)});
        puck = &made;
    }

    // Called by a goal's trigger with the index of the player who owns that goal, 0 for the left
    // and 1 for the right.
    void Goal(int intoGoalOf) {
        if (!gameCore) return;
        const GameState state = gameCore->state.Value();
        // Goals also count in CountingDown, while the timed serves in OnPhysicsStep need Playing.
        if (state != GameState::Playing && state != GameState::CountingDown) return;
        // A puck in goal 0 gives the point to player 1, and the other way round.
        const int scorer = 1 - intoGoalOf;
        // Taken before NewPuck replaces the puck, since both the score display and the sound use
        // the place of the goal.
        const glm::vec3 at = puck ? puck->transform().position() : glm::vec3(0.0f, kMiddleY, 0.0f);
        scores[scorer]->mLastDelta = 1;
        scores[scorer]->mValue += 1;
        if (auto* controller = sessionController ? sessionController->GetScoreController(scorer) : nullptr) {
            // The factor draws the place in towards the middle: a goal at x = 10 is shown at 8.
            controller->UpdateScore(scores[scorer], glm::vec2(at.x * 0.8f, at.y));
        }
        engine::LogInfo(fmt::format("AirHockey: goal for player {} ({} - {})", scorer + 1, scores[0]->mValue, scores[1]->mValue));
        engine::AudioSource::PlayClipAtPoint(goalSound, {at.x, at.y, -10.0f}, 0.6f);
        NewPuck();
    }
};

// A timer entry that reacts to the puck alone: goals use 0 seconds, the idle halves kIdleSeconds.
ObjectContainedInTriggerTimer::ObjectTrackingConfig PuckEntry(float seconds) {
    ObjectContainedInTriggerTimer::ObjectTrackingConfig entry;
    entry.keys = {ObjectLabel::Key::Ball};
    entry.timerDuration = seconds;
    return entry;
}

}  // namespace

std::string AirHockeyScene::RecordingPath() {
    return Common::MiniGameSceneKit::BundledRecordingPath("two-players-striking-pucks.json");
}

void AirHockeyScene::Register(AirHockeySceneSettings settings) {
    // Build doesn't run here; the kit gets its address and the settings under the scene's name.
    Common::MiniGameSceneKit::Register(kSceneName, &Build, std::move(settings));
}

void AirHockeyScene::Build(engine::Scene& scene, const AirHockeySceneSettings& settings) {
    using namespace Fizzmoor::Common;
    // Seeded before anything is built, so that with the same seed the serves draw the same
    // sequence.
    if (settings.randomSeed) engine::Random::InitState(*settings.randomSeed);

    MiniGameSceneOptions options;
    options.gameId = GameId::AirHockey;
    options.logName = "AirHockey";
    options.input = settings.input;
    options.bundledRecording = RecordingPath();
    options.withSetupScreen = settings.withSetupScreen;
    options.shortRule = LocalizedStringKey::MINIGAME_SHORT_RULE_AIR_HOCKEY;
    const MiniGameScene kit = MiniGameSceneKit::Build(scene, options);

    engine::GameObject& ruleObject = scene.CreateGameObject("HockeyRule");
    auto& rule = ruleObject.AddComponent<HockeyRule>();
    rule.gameCore = kit.core;
    rule.sessionController = kit.session;

    // The table: a cool blue ice sheet with its centre line, rails top and bottom, and at each end
    // a rail above and below the goal mouth.
    engine::GameObject& table = scene.CreateGameObject("Table");
    engine::GameObject& ice = Child(table, "Ice", {0.0f, kMiddleY});
    MiniGameSceneKit::Rectangle(ice, {kHalfWidth * 2.0f, kTableTop - kTableBottom}, engine::Color::FromBytes(200, 230, 255).WithAlpha(0.35f), 1);
    MiniGameSceneKit::Rectangle(Child(table, "Centre", {0.0f, kMiddleY}), {0.08f, kTableTop - kTableBottom}, engine::Color::FromBytes(220, 60, 60).WithAlpha(0.6f), 2);
    // Half its 0.5 thickness lies on either side of its centre, so the inner face sits exactly on
    // the table's edge. The extra 1.0 in length reaches 0.5 past each end and closes the corners.
    Rail(scene, table, "BottomRail", {0.0f, kTableBottom - 0.25f}, {kHalfWidth * 2.0f + 1.0f, 0.5f});
    Rail(scene, table, "TopRail", {0.0f, kTableTop + 0.25f}, {kHalfWidth * 2.0f + 1.0f, 0.5f});
    // What is left of half the height after half the mouth. A table 8 high with a half mouth of 1
    // would get two rails of 3 around an opening of 2.
    const float railLength = (kTableTop - kTableBottom) * 0.5f - kGoalHalfHeight;
    for (float side : {-1.0f, 1.0f}) {
        // The end rails are 0.3 thick, so this puts their outer face on the table's end and their
        // inner face 0.3 inside it.
        const float x = side * (kHalfWidth - 0.15f);
        Rail(scene, table, "EndRail", {x, kTableBottom + railLength * 0.5f}, {0.3f, railLength});
        Rail(scene, table, "EndRail", {x, kTableTop - railLength * 0.5f}, {0.3f, railLength});
        // The goal behind the mouth, with its back wall.
        const int owner = side < 0.0f ? 0 : 1;
        // The trigger is 0.5 wide and covers 0.1 to 0.6 beyond the table's end. A puck of radius
        // 0.4 first reaches it when its centre is 0.3 inside that end, level with the rails' inner
        // face.
        engine::GameObject& goal = Child(table, owner == 0 ? "LeftGoal" : "RightGoal", {side * (kHalfWidth + 0.35f), kMiddleY});
        auto& area = goal.AddComponent<engine::BoxCollider2D>();
        area.SetSize({0.5f, 2.0f * kGoalHalfHeight});
        area.SetIsTrigger(true);
        MiniGameSceneKit::Rectangle(Child(table, "Mouth", {side * (kHalfWidth - 0.1f), kMiddleY}), {0.2f, 2.0f * kGoalHalfHeight},
                                    MiniGameSceneKit::PlayerColor(owner), 3);
        auto& timer = goal.AddComponent<ObjectContainedInTriggerTimer>();
        timer.objectTrackingConfigs = {PuckEntry(0.0f)};
        // Holds a Ref, so the call does nothing once the rule is gone. The owner is copied because
        // it belongs to this turn of the loop.
        timer.objectTrackingConfigs[0].onTimerDurationReached->Add([r = engine::Ref<HockeyRule>(&rule), owner](float) {
            if (HockeyRule* hockey = r.get()) hockey->Goal(owner);
        });
        // Its inner face is 0.85 beyond the table's end, so a puck stopped by it has its centre at
        // 0.45 and still lies in the trigger. It is hidden and acts as a collider only.
        Rail(scene, table, "GoalBack", {side * (kHalfWidth + 1.0f), kMiddleY}, {0.3f, 2.0f * kGoalHalfHeight + 1.0f}, false);
    }

    // One idle detector per half: a puck resting on the leader's half is put back in the middle.
    auto& toggler = ruleObject.AddComponent<IdleDetectorToggler>();
    toggler.sessionController = kit.session;
    for (float side : {-1.0f, 1.0f}) {
        engine::GameObject& detector = Child(table, side < 0 ? "LeftIdle" : "RightIdle", {side * kHalfWidth * 0.5f, kMiddleY});
        auto& area = detector.AddComponent<engine::BoxCollider2D>();
        // Each half's area runs from 0.2 beside the middle line to 0.2 before the table's end, so
        // the two areas don't meet.
        area.SetSize({kHalfWidth - 0.4f, kTableTop - kTableBottom});
        area.SetIsTrigger(true);
        auto& timer = detector.AddComponent<ObjectContainedInTriggerTimer>();
        timer.objectTrackingConfigs = {PuckEntry(kIdleSeconds)};
        timer.objectTrackingConfigs[0].onTimerDurationReached->Add([r = engine::Ref<HockeyRule>(&rule)](float) {
            if (HockeyRule* hockey = r.get()) {
                engine::LogInfo("AirHockey: the puck rested on the leader's half; back to the middle");
                hockey->NewPuck();
            }
        });
        // Left is added first, so index 0 is player one's half and index 1 is player two's.
        toggler.idleSideDetector.emplace_back(&detector);
    }
    for (BazaarPartyScoreController* controller : kit.scores) {
        if (!controller) continue;
        // A changed score can change the leader, so the toggler must decide again which detector
        // is on.
        controller->scoreUpdated.Add([t = engine::Ref<IdleDetectorToggler>(&toggler)](int, int) {
            if (IdleDetectorToggler* idle = t.get()) idle->UpdateIdleDetectorState();
        });
    }

    const std::shared_ptr<engine::AudioClip> slap = SynthTones::Tick();
    for (int player = 0; player < 2; ++player) {
        PoseFollower& follower = *kit.followers[static_cast<size_t>(player)];
        const engine::Color colour = MiniGameSceneKit::PlayerColor(player);
        engine::GameObject& striker = scene.CreateGameObject(fmt::format("Striker{}", player + 1));
        striker.transform().SetPosition({(player == 0 ? -5.0f : 5.0f), kMiddleY, 0.0f});
        auto& body = striker.AddComponent<engine::Rigidbody2D>();
        // Kinematic, so StrikerWalk alone moves it and a hit from the puck doesn't push it back.
        body.SetBodyType(engine::RigidbodyType2D::Kinematic);
        striker.AddComponent<engine::CircleCollider2D>().SetRadius(kStrikerRadius);
        MiniGameSceneKit::Circle(striker, kStrikerRadius, colour, 10);
        MiniGameSceneKit::Circle(Child(striker, "Knob", {0.0f, 0.0f}), 0.28f, colour.WithAlpha(0.6f), 11);
        // The turning part: a paddle arm that points at the puck, with a thumb that shows the flip.
        engine::GameObject& turn = Child(striker, "Turn", {0.0f, 0.0f});
        MiniGameSceneKit::Rectangle(Child(turn, "Paddle", {0.75f, 0.0f}), {0.5f, 0.18f}, engine::Color::FromBytes(250, 250, 250), 12);
        MiniGameSceneKit::Circle(Child(turn, "Thumb", {0.55f, 0.2f}), 0.09f, engine::Color::FromBytes(250, 250, 250), 12);
        auto& animator = striker.AddComponent<engine::Animator>();
        // The attack trigger plays the 0.2-second Slap, which doesn't loop; the way back to Ready
        // needs no trigger.
        animator.SetController(engine::AnimatorController::Create(
            "Striker", {{HockeyPlayerBehaviour::kAttack, engine::AnimatorControllerParameterType::Trigger}},
            {{"Ready", 1.0f, 30.0f, true, {}}, {"Slap", 0.2f, 30.0f, false, {}}}, {{"Ready", "Ready"}, {"Slap", "Slap"}},
            {{"", "Slap", {{engine::AnimatorCondition::Mode::If, HockeyPlayerBehaviour::kAttack, 0.0f}}},
             {"Slap", "Ready", {}, true, 1.0f}},
            "Ready"));
        auto& hockey = striker.AddComponent<HockeyPlayerBehaviour>();
        hockey.playerLabel = player == 0 ? ObjectLabel::Key::PlayerOne : ObjectLabel::Key::PlayerTwo;
        hockey.rotationContainer = &turn;
        hockey.animator = &animator;
        // The clip is shared by both strikers and kept alive by this copy; the striker is held as
        // a Ref, and the middle of the world stands in if it is gone.
        hockey.onSlapAtPuck.Add([slap, s = engine::Ref<engine::GameObject>(&striker)] {
            const glm::vec3 at = s ? s->transform().position() : glm::vec3(0.0f);
            engine::AudioSource::PlayClipAtPoint(slap, {at.x, at.y, -10.0f}, 0.7f);
        });
        auto& walk = striker.AddComponent<StrikerWalk>();
        // The hand nearer the middle: player one's left, player two's right.
        walk.hand = follower.GetPoseNodeObject(player == 0 ? CustomLabel::Key::LeftWrist : CustomLabel::Key::RightWrist);
        // Until hand and body are both set, StrikerWalk skips its step.
        walk.body = &body;
        walk.player = player;
    }
}

}  // namespace Fizzmoor::AirHockey
