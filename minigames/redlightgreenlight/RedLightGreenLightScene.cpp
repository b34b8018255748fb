/*
 * Builds the two-lane mouse race and connects its parts by events. A lifted knee makes a step
 * sensor publish the player's event, the handler on that player's mouse passes it to
 * PlayerController, and a catch is handed to the traffic light with the point to aim at.
 * MouseWiring turns a rocket's touch into a push back and the arrival at the goal into a call to
 * RaceRule, which keeps the scores and ends the game. LightLook and MouseWiring also redraw the
 * pictures in each frame from the state they find.
 */
#include "minigames/redlightgreenlight/RedLightGreenLightScene.h"

#include "buildingblocks/events/RBEventHandler.h"
#include "buildingblocks/events/RBEventTrigger.h"
#include "buildingblocks/followers/PoseFollower.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/storage/AppPaths.h"
#include "engine/time/Time.h"
#include "gameruntime/eventbus/RBGameEventChannel.h"
#include "gameruntime/scores/PointsScore.h"
#include "minigames/common/MiniGameSceneKit.h"
#include "minigames/common/RocketBehaviour.h"
#include "minigames/common/SynthTones.h"
#include "minigames/redlightgreenlight/PlayerController.h"
#include "minigames/redlightgreenlight/TrafficLight.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace Fizzmoor::RedLightGreenLight {
namespace {

using Fizzmoor::Common::CustomLabel;
using Fizzmoor::Common::GameState;
using Fizzmoor::Common::MiniGameSceneKit;
using Fizzmoor::Common::SynthTones;
using Light = TrafficLight::LightState;

// The position is relative to the parent, so moving the parent carries the child along.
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

// Makes one state per trigger beside a starting Idle, to which no transition leads back. There are
// no clips, as the visible light is drawn by LightLook.
std::shared_ptr<engine::AnimatorController> TriggerStates(const char* name, std::vector<const char*> triggers) {
    std::vector<engine::AnimatorControllerParameter> parameters;
    std::vector<engine::AnimatorStateData> states{{"Idle", "", 1.0f, ""}};
    std::vector<engine::AnimatorStateTransition> transitions;
    for (const char* trigger : triggers) {
        parameters.push_back({trigger, engine::AnimatorControllerParameterType::Trigger});
        states.push_back({trigger, "", 1.0f, ""});
        transitions.push_back({"", trigger, {{engine::AnimatorCondition::Mode::If, trigger, 0.0f}}, false, 1.0f, true});
    }
    return engine::AnimatorController::Create(name, parameters, {}, states, transitions, "Idle");
}

// The mouse's moves: running, hit (its clip times the slide back) and stunned, and the victory.
std::shared_ptr<engine::AnimatorController> MouseAnimations() {
    using engine::AnimatorCondition;
    // The clips "IsMoving" and "IsGettingHit" must keep the names of the parameters, because
    // PlayerController looks up their lengths by those names. The hit clip of 0.5 s and the extra
    // 0.5 s make a slide of 1 s. IsStunned has no state of its own; MouseWiring reads the
    // parameter to show the stars.
    return engine::AnimatorController::Create(
        "Mouse",
        {{PlayerController::kIsMoving, engine::AnimatorControllerParameterType::Bool},
         {PlayerController::kIsGettingHit, engine::AnimatorControllerParameterType::Bool},
         {PlayerController::kIsStunned, engine::AnimatorControllerParameterType::Bool},
         {PlayerController::kVictory, engine::AnimatorControllerParameterType::Trigger}},
        {{"Idle", 1.0f, 30.0f, true, {}}, {"IsMoving", 0.3f, 30.0f, true, {}}, {"IsGettingHit", 0.5f, 30.0f, false, {}},
         {"Victory", 0.6f, 30.0f, true, {}}},
        {{"Idle", "Idle"}, {"Run", "IsMoving"}, {"Hit", "IsGettingHit"}, {"Victory", "Victory"}},
        {{"", "Victory", {{AnimatorCondition::Mode::If, PlayerController::kVictory, 0.0f}}},
         {"Idle", "Run", {{AnimatorCondition::Mode::If, PlayerController::kIsMoving, 0.0f}}},
         {"Run", "Idle", {{AnimatorCondition::Mode::IfNot, PlayerController::kIsMoving, 0.0f}}},
         {"", "Hit", {{AnimatorCondition::Mode::If, PlayerController::kIsGettingHit, 0.0f}}},
         {"Hit", "Idle", {{AnimatorCondition::Mode::IfNot, PlayerController::kIsGettingHit, 0.0f}}}},
        "Idle");
}

// Lights the lamp of the light's state, and blinks the alarm ring while it is shown.
class LightLook : public engine::Component {
public:
    engine::Ref<TrafficLight> light;
    std::array<engine::Ref<engine::ShapeRenderer>, 3> lamps;  // red, yellow, green
    // The full colours, in the order of the lamps. They are kept apart because the lamps' own
    // colours are overwritten in each frame.
    std::array<engine::Color, 3> colours;
    engine::Ref<engine::ShapeRenderer> alarmRing;

    void OnFrame() override {
        if (!light) return;
        // Gives the index into lamps and colours; a state that is neither red nor yellow counts as
        // green.
        const int lit = light->lightState == Light::Red ? 0 : light->lightState == Light::Yellow ? 1 : 2;
        for (int i = 0; i < 3; ++i) {
            if (lamps[i]) lamps[i]->color = i == lit ? colours[i] : colours[i].WithAlpha(0.18f);
        }
        // Bright for the first half of each 0.3 s and dim for the second: at 1.0 s the remainder
        // is 0.1 and the ring is bright, at 1.1 s it is 0.2 and the ring is dim.
        if (alarmRing) alarmRing->color = engine::Color::FromBytes(255, 40, 40).WithAlpha(
                           std::fmod(engine::Time::time(), 0.3) < 0.15 ? 0.9f : 0.3f);
    }
};

// The scene's wiring of one mouse: a rocket that reaches it hits it (and is spent), reaching the
// cheese ends its race; its picture hops while running, flashes when hit and shows stars while
// stunned.
class MouseWiring : public engine::Component {
public:
    engine::Ref<PlayerController> runner;
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::GameObject> picture;
    engine::Ref<engine::GameObject> stars;
    engine::Ref<engine::ShapeRenderer> body;
    engine::Color bodyColour;
    // Raised once per mouse, as the runner's isFinished is set just before and blocks a second
    // time.
    engine::Event<> reachedCheese;

    void OnOverlapBegan2D(engine::Collider2D& other) override {
        engine::GameObject& object = other.gameObject();
        // Other colliders are ignored, and so is a rocket already being destroyed, which would
        // otherwise push the mouse back twice.
        if (!object.GetComponent<Fizzmoor::Common::RocketBehaviour>() || object.IsDestroying() || !runner) return;
        runner->HitByRocket();
        engine::Destroy(&object);
    }

    void OnFrame() override {
        if (!runner) return;
        // The goal is a height and not a collision, so the test uses the mouse's own position,
        // which the hop of the picture does not change.
        if (!runner->isFinished && transform().position().y >= RedLightGreenLightScene::kGoalY) {
            runner->GetTheCheese();
            reachedCheese.Invoke();
        }
        if (!animator) return;
        // The animator's parameters serve as the shared state here, since the runner has no flag
        // of its own for being hit or stunned.
        const bool moving = animator->GetBool(PlayerController::kIsMoving);
        const bool hit = animator->GetBool(PlayerController::kIsGettingHit);
        const bool stunned = animator->GetBool(PlayerController::kIsStunned);
        const float t = static_cast<float>(engine::Time::time());
        // The absolute value keeps the hop at or above the ground. A finished mouse jumps 0.25
        // high about every 0.52 s, a running one 0.08 about every 0.22 s, and a caught one stands
        // still even though its running parameter may be set.
        const float hop = runner->isFinished ? 0.25f * std::abs(std::sin(6.0f * t))
                          : moving && !runner->gotCaught ? 0.08f * std::abs(std::sin(14.0f * t))
                                                          : 0.0f;
        if (picture) picture->transform().SetLocalPosition({0.0f, hop, 0.0f});
        if (body) body->color = hit ? engine::Color::FromBytes(240, 70, 50) : bodyColour;
        // Switches the object only when the state has changed, not in each frame.
        if (stars && stars->activeSelf() != stunned) stars->SetActive(stunned);
        // Half a turn per second, taken from the clock, so no angle has to be stored.
        if (stars && stunned) stars->transform().SetLocalEulerAngles({0.0f, 0.0f, 180.0f * t});
    }
};

// Points are the share of the lane each mouse has run, 0 to 100; the first at the cheese wins at
// once.
class RaceRule : public engine::Component {
public:
    engine::Ref<Fizzmoor::Common::PartyGameCore> gameCore;
    engine::Ref<Fizzmoor::Common::BazaarPartyGameSessionController> sessionController;
    // Indexed by player like scores, with 0 for the left mouse. Build fills it while it makes the
    // mice.
    std::array<engine::Ref<PlayerController>, 2> runners;
    std::array<std::shared_ptr<Fizzmoor::Common::PointsScore>, 2> scores;

    // Maps a height on the lane to whole points: the start gives 0, halfway 50 and the goal 100.
    // The clamp holds a mouse beyond either end at 0 or 100, and rounding turns a share of 0.456
    // into 46.
    static int Progress(float y) {
        const float share = (y - RedLightGreenLightScene::kStartY) / (RedLightGreenLightScene::kGoalY - RedLightGreenLightScene::kStartY);
        return static_cast<int>(std::lround(100.0f * std::clamp(share, 0.0f, 1.0f)));
    }

    // Creates the scores that OnFrame later reads without a null check, and hands each to its
    // player's controller if there is one.
    void OnStarted() override {
        for (int i = 0; i < 2; ++i) {
            scores[i] = std::make_shared<Fizzmoor::Common::PointsScore>(i, false);
            if (auto* controller = sessionController ? sessionController->GetScoreController(i) : nullptr) {
                controller->SetScore(scores[i], true);
            }
        }
    }

    void OnFrame() override {
        // Goes on only while the game is playing or counting down, so the points stand still once
        // it is ending.
        if (!gameCore || gameCore->state.Value() != GameState::Playing && gameCore->state.Value() != GameState::CountingDown) return;
        for (int i = 0; i < 2; ++i) {
            PlayerController* runner = runners[i].get();
            auto* controller = sessionController ? sessionController->GetScoreController(i) : nullptr;
            if (!runner || !controller) continue;
            const int progress = Progress(runner->transform().position().y);
            // Most frames bring no new whole point, and the controller is then left alone.
            if (progress == scores[i]->mValue) continue;
            // Worked out before the old value is overwritten. It can be negative: a mouse pushed
            // back from 60 to 45 points gets -15.
            scores[i]->mLastDelta = progress - scores[i]->mValue;
            scores[i]->mValue = progress;
            controller->UpdateScore(scores[i]);
        }
    }

    // Ends the race for the first mouse to arrive; a later one finds the game no longer playing or
    // counting down and changes nothing.
    void HandleCheese(int player) {
        if (!gameCore) return;
        const GameState state = gameCore->state.Value();
        if (state != GameState::Playing && state != GameState::CountingDown) return;
        engine::LogInfo(fmt::format("RedLightGreenLight: player {} reached the cheese", player + 1));
        // Brings the scores up to date by hand before the state changes, because OnFrame does
        // nothing once the game is ending and the winner could be left short of 100.
        OnFrame();
        gameCore->state = GameState::Ending;
    }
};

// Drawn at order 30, in front of the rocket at 25 and the mouse, whose parts go up to 14.
engine::Prefab ExplosionTemplate() {
    return MiniGameSceneKit::ParticleBurstPrefab("Explosion", {.color = engine::Color::FromBytes(255, 150, 40),
                                                               .count = 30,
                                                               .speed = {1.5f, 4.0f},
                                                               .size = {0.12f, 0.28f},
                                                               .duration = 0.5f,
                                                               .order = 30});
}

// A little red rocket, fired from the light; spent at the mouse, or gone after 4 s.
engine::Prefab RocketTemplate() {
    // The recipe runs on the root it is given, so the body, the look and the time limit belong to
    // that one rocket.
    return engine::Prefab{"Rocket", [](engine::GameObject& root) {
        // Starts in the lower part of the light's housing, which reaches from 6.95 to 9.85, and is
        // drawn in front of it.
        root.transform().SetPosition({0.0f, 7.6f, 0.0f});
        auto& body = root.AddComponent<engine::Rigidbody2D>();
        // Without gravity the flight is left to RocketBehaviour and does not sag on the way to the
        // mouse.
        body.SetGravityScale(0.0f);
        auto& shape = root.AddComponent<engine::CircleCollider2D>();
        shape.SetRadius(0.25f);
        // A trigger reports the overlap that MouseWiring waits for without shoving the mouse.
        shape.SetIsTrigger(true);
        auto& rocket = root.AddComponent<Fizzmoor::Common::RocketBehaviour>();
        rocket.speed = 7.0f;
        rocket.explosionTemplate = ExplosionTemplate();
        MiniGameSceneKit::Rectangle(root, {0.7f, 0.22f}, engine::Color::FromBytes(220, 40, 40), 25);
        // The nose sits at half the body's length of 0.7 and points along +x, so the rocket is
        // drawn flying to its local right.
        Polygon(Child(root, "Nose", {0.35f, 0.0f}), {{0.0f, 0.11f}, {0.22f, 0.0f}, {0.0f, -0.11f}},
                engine::Color::FromBytes(240, 240, 240), 25);
        Polygon(Child(root, "Fin", {-0.35f, 0.0f}), {{0.1f, 0.0f}, {-0.12f, 0.22f}, {-0.12f, -0.22f}},
                engine::Color::FromBytes(250, 200, 40), 24);
        // At speed 7 this allows up to 28 units of flight, far more than the lanes need, before a
        // rocket that missed is removed.
        engine::Destroy(&root, 4.0);
    }};
}

}  // namespace

std::string RedLightGreenLightScene::RecordingPath() {
    return Common::MiniGameSceneKit::BundledRecordingPath("two-players-running-in-place.json");
}

void RedLightGreenLightScene::Register(RedLightGreenLightSceneSettings settings) {
    Common::MiniGameSceneKit::Register(kSceneName, &Build, std::move(settings));
}

// Puts the scene together in order of need: the kit, the light, the rule and then the mice, whose
// references and handlers point at the parts made before them.
void RedLightGreenLightScene::Build(engine::Scene& scene, const RedLightGreenLightSceneSettings& settings) {
    using namespace Fizzmoor::Common;
    // Comes before the first object is made, so random draws during building repeat too. Without a
    // seed the generator is left as it is.
    if (settings.randomSeed) engine::Random::InitState(*settings.randomSeed);

    MiniGameSceneOptions options;
    options.gameId = GameId::RedLightGreenLight;
    options.logName = "RedLightGreenLight";
    options.input = settings.input;
    options.bundledRecording = RecordingPath();
    options.withSetupScreen = settings.withSetupScreen;
    options.shortRule = LocalizedStringKey::MINIGAME_SHORT_RULE_RED_LIGHT_GREEN_LIGHT;
    // Supplies the core, the session and the detection that the light, the rule and the sensors
    // are attached to below.
    const MiniGameScene kit = MiniGameSceneKit::Build(scene, options);

    // The traffic light on its pole between the lanes, the alarm ring around it.
    engine::GameObject& lightObject = scene.CreateGameObject("TrafficLight");
    lightObject.transform().SetPosition({0.0f, 8.4f, 0.0f});
    // The pole's centre lies at 8.4 - 4.4 = 4.0 and its length is 7, so it runs from 0.5 to 7.5
    // and its upper end is hidden behind the housing.
    MiniGameSceneKit::Rectangle(Child(lightObject, "Pole", {0.0f, -4.4f}), {0.18f, 7.0f}, engine::Color::FromBytes(70, 70, 80), 4);
    MiniGameSceneKit::Rectangle(Child(lightObject, "Housing", {0.0f, 0.0f}), {1.1f, 2.9f}, engine::Color::FromBytes(35, 35, 42), 5);
    auto& lightAnimator = lightObject.AddComponent<engine::Animator>();
    lightAnimator.SetController(TriggerStates("TrafficLight", {TrafficLight::kGreenLight, TrafficLight::kYellowLight,
                                                               TrafficLight::kRedLight, TrafficLight::kAlert}));
    engine::GameObject& alarm = Child(lightObject, "Alarm", {0.0f, 0.0f});
    auto& ring = MiniGameSceneKit::Circle(alarm, 1.9f, engine::Color::FromBytes(255, 40, 40).WithAlpha(0.5f), 3);
    // Hidden at the start. The ring's colour goes on changing meanwhile, but it shows only while
    // this object is active.
    alarm.SetActive(false);
    auto& look = lightObject.AddComponent<LightLook>();
    look.colours = {engine::Color::FromBytes(240, 50, 40), engine::Color::FromBytes(250, 200, 30), engine::Color::FromBytes(60, 210, 80)};
    for (int i = 0; i < 3; ++i) {
        // Steps down by 0.9 from 0.9, which puts red at the top, yellow in the middle and green at
        // the bottom, the order LightLook counts in.
        engine::GameObject& lamp = Child(lightObject, "Lamp", {0.0f, 0.9f - 0.9f * static_cast<float>(i)});
        look.lamps[i] = &MiniGameSceneKit::Circle(lamp, 0.37f, look.colours[i], 6);
    }
    look.alarmRing = &ring;
    auto& light = lightObject.AddComponent<TrafficLight>();
    light.gameStateChannel = kit.core->gameStateChannel;
    light.animator = &lightAnimator;
    light.flashingAlarm = &alarm;
    light.rocketTemplate = RocketTemplate();
    // The look was added before the light existed, so the link is made here; until it is set,
    // LightLook does nothing.
    look.light = &light;

    engine::GameObject& ruleObject = scene.CreateGameObject("RaceRule");
    auto& rule = ruleObject.AddComponent<RaceRule>();
    rule.gameCore = kit.core;
    rule.sessionController = kit.session;

    // Made once and shared by both mice.
    const std::shared_ptr<engine::AudioClip> hitSound = SynthTones::Hit();
    for (int player = 0; player < 2; ++player) {
        // Player 0 gets the lane on the left and player 1 its mirror image on the right.
        const float x = (player == 0 ? -1.0f : 1.0f) * kLaneX;
        const engine::Color colour = MiniGameSceneKit::PlayerColor(player);
        // The lane with its start line and the cheese at the top.
        engine::GameObject& lane = scene.CreateGameObject(fmt::format("Lane{}", player + 1));
        lane.transform().SetPosition({x, 0.0f, 0.0f});
        MiniGameSceneKit::Rectangle(Child(lane, "Track", {0.0f, 4.8f}), {2.2f, 9.4f}, colour.WithAlpha(0.22f), 1);
        MiniGameSceneKit::Rectangle(Child(lane, "Start", {0.0f, kStartY - 0.45f}), {2.2f, 0.08f}, engine::Color::FromBytes(250, 250, 250), 2);
        // The lower edge of the cheese is 0.35 below its centre and so 0.2 above the goal height.
        // A mouse with a body radius of 0.42 already overlaps the cheese when its centre reaches
        // the goal.
        engine::GameObject& cheese = Child(lane, "Cheese", {0.0f, kGoalY + 0.55f});
        Polygon(cheese, {{-0.7f, -0.35f}, {0.7f, -0.35f}, {0.7f, 0.05f}, {-0.7f, 0.4f}}, engine::Color::FromBytes(250, 205, 50), 3);
        for (glm::vec2 hole : {glm::vec2(-0.3f, 0.05f), glm::vec2(0.25f, -0.12f)}) {
            MiniGameSceneKit::Circle(Child(cheese, "Hole", hole), 0.09f, engine::Color::FromBytes(215, 160, 30), 4);
        }

        // The mouse.
        engine::GameObject& mouse = scene.CreateGameObject(fmt::format("Mouse{}", player + 1));
        mouse.transform().SetPosition({x, kStartY, 0.0f});
        // Kinematic, because steps and push backs move the transform directly; gravity or a
        // collision must not move the mouse as well.
        mouse.AddComponent<engine::Rigidbody2D>().SetBodyType(engine::RigidbodyType2D::Kinematic);
        mouse.AddComponent<engine::BoxCollider2D>().SetSize({0.9f, 0.9f});
        auto& animator = mouse.AddComponent<engine::Animator>();
        animator.SetController(MouseAnimations());
        // Holds what is drawn of the mouse apart from its stars, so the hop can shift the picture
        // while the collider and the measured position stay put.
        engine::GameObject& picture = Child(mouse, "Picture", {0.0f, 0.0f});
        // Both mice have the same fur, so this ring in the player's colour tells them apart.
        MiniGameSceneKit::Circle(Child(picture, "Ring", {0.0f, 0.0f}), 0.6f, colour.WithAlpha(0.55f), 9);
        const engine::Color fur = engine::Color::FromBytes(150, 150, 160);
        // Sits on the picture itself. MouseWiring turns it red on a hit and needs the fur colour,
        // passed on below, to turn it back.
        auto& body = MiniGameSceneKit::Circle(picture, 0.42f, fur, 12);
        for (float side : {-1.0f, 1.0f}) {
            MiniGameSceneKit::Circle(Child(picture, "Ear", {0.3f * side, 0.38f}), 0.2f, engine::Color::FromBytes(235, 170, 180), 11);
            MiniGameSceneKit::Circle(Child(picture, "Eye", {0.14f * side, 0.14f}), 0.06f, engine::Color::FromBytes(20, 20, 20), 13);
        }
        MiniGameSceneKit::Circle(Child(picture, "Nose", {0.0f, 0.36f}), 0.07f, engine::Color::FromBytes(240, 120, 140), 13);
        MiniGameSceneKit::Rectangle(Child(picture, "Tail", {0.0f, -0.55f}), {0.06f, 0.4f}, engine::Color::FromBytes(235, 170, 180), 10);
        // A child of the mouse and not of the picture, so the stars can turn about their own
        // centre without turning the mouse.
        engine::GameObject& stars = Child(mouse, "Stars", {0.0f, 0.7f});
        for (int k = 0; k < 3; ++k) {
            // 2.094 radians is a third of a turn, so the stars stand at 0, 120 and 240 degrees on
            // a flat oval 0.35 by 0.15. The second one lands at about (-0.17, 0.13).
            const float a = 2.094f * static_cast<float>(k);
            MiniGameSceneKit::Circle(Child(stars, "Star", {0.35f * std::cos(a), 0.15f * std::sin(a)}), 0.08f,
                                     engine::Color::FromBytes(255, 230, 60), 14);
        }
        stars.SetActive(false);
        auto& runner = mouse.AddComponent<PlayerController>();
        runner.trafficLight = &light;
        runner.animator = &animator;
        runner.rocketHitSfx = hitSound;
        auto& wiring = mouse.AddComponent<MouseWiring>();
        wiring.runner = &runner;
        wiring.animator = &animator;
        wiring.picture = &picture;
        wiring.stars = &stars;
        wiring.body = &body;
        wiring.bodyColour = fur;
        // The handlers hold a Ref and test it when called, so an event that arrives after its
        // target has been destroyed is dropped.
        runner.didGetCaught.Add([lightRef = engine::Ref<TrafficLight>(&light)](glm::vec3 at) {
            if (TrafficLight* l = lightRef.get()) l->DetectedMovingMouse(at);
        });
        // The player number is captured by value, as the loop variable has moved on by the time
        // the event comes.
        wiring.reachedCheese.Add([ruleRef = engine::Ref<RaceRule>(&rule), player] {
            if (RaceRule* r = ruleRef.get()) r->HandleCheese(player);
        });
        rule.runners[player] = &runner;

        // Each knee lifted a tenth of the player's height within 0.3 s is one step.
        const CustomLabel::Key who = player == 0 ? CustomLabel::Key::Player1 : CustomLabel::Key::Player2;
        // The sensors and the handler have to use the same text, so it is made once here,
        // "Player1Stepped" for player 0.
        const std::string eventId = fmt::format("Player{}Stepped", player + 1);
        // Both knees get a sensor with the same event id, so one handler takes steps from either
        // leg.
        for (CustomLabel::Key knee : {CustomLabel::Key::LeftKnee, CustomLabel::Key::RightKnee}) {
            engine::GameObject& sensor = scene.CreateGameObject(fmt::format("StepSensor{}", player + 1));
            auto& trigger = sensor.AddComponent<RBEventTrigger>();
            trigger.publishChannel = kit.core->gameEventChannel;
            // Belongs to a single sensor, so a step with one knee does not hold back the other.
            trigger.cooldown = 0.12f;
            trigger.gameEvent->eventId = eventId;
            trigger.gameEvent->type = TriggerType::MovementDistance;
            trigger.gameEvent->detectionManager = kit.detection;
            trigger.gameEvent->targetPoseLabels = {who, knee};
            // Lowering the knee again does not count, which keeps one lift from giving two steps.
            trigger.gameEvent->measurementDirection = MeasurementDirection::UpOnly;
            trigger.gameEvent->verticalDistance = 0.05f;
            trigger.gameEvent->timeWindow = 0.3f;
        }
        auto& handler = mouse.AddComponent<RBEventHandler>();
        handler.gameEventChannel = kit.core->gameEventChannel;
        // Both players' steps travel over the same channel, and this id keeps a mouse from
        // answering the other player's.
        handler.acceptedEvents = {eventId};
        handler.reactionType = ReactionType::Custom;
        handler.customResponse.Add([runnerRef = engine::Ref<PlayerController>(&runner)](const std::shared_ptr<RBEvent>& e) {
            if (PlayerController* r = runnerRef.get()) r->MovePlayer(e);
        });
    }
}

}  // namespace Fizzmoor::RedLightGreenLight
