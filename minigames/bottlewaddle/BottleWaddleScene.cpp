/*
 * Builds the two-player scene in code and runs its charge and spray phases. Build takes the core,
 * timer, HUD and detection from the kit, adds a stage with the driver, then makes a target, a
 * bottle and a spray for each player and wires them together by reference. In play, the driver's
 * start event begins the charge timer; when time is up the stage stops the motion adapters,
 * activates the sprays and asks the driver to schedule the end. The stage and driver must exist
 * before the player loop, which adds to their lists.
 */
#include "minigames/bottlewaddle/BottleWaddleScene.h"

#include "bodytracking/motion/CrazyMotionDetector.h"
#include "bodytracking/records/Pose.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics3d/Rigidbody.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/storage/AppPaths.h"
#include "engine/time/Time.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "foundation/localisation/LocalizedStringKey.h"
#include "gameruntime/sessions/PointsScoreController.h"
#include "minigames/bottlewaddle/BottleWaddleGameDriver.h"
#include "minigames/bottlewaddle/SodaBottle.h"
#include "minigames/bottlewaddle/WaterSprayController.h"
#include "minigames/bottlewaddle/WaterSprayTarget.h"
#include "minigames/common/CrazyMotionAdapter.h"
#include "minigames/common/HipBottle.h"
#include "minigames/common/MiniGameSceneKit.h"
#include "minigames/common/ParticleDots.h"
#include "minigames/common/SynthLoops.h"
#include "minigames/common/SynthTones.h"

#include <fmt/format.h>

#include <array>
#include <cmath>

namespace Fizzmoor::BottleWaddle {
namespace {

using Fizzmoor::Common::GameState;
using Fizzmoor::Common::MiniGameScene;
using Fizzmoor::Common::MiniGameSceneKit;

// The position is relative to the parent, so the part moves along with it.
engine::GameObject& Child(engine::GameObject& parent, const char* name, glm::vec2 at) {
    engine::GameObject& object = parent.scene()->CreateGameObject(name, &parent);
    object.transform().SetLocalPosition({at, 0.0f});
    return object;
}

// A shaken bottle wobbles; a target being sprayed flashes.
class WobbleLook : public engine::Component {
public:
    engine::Ref<SodaBottle> bottle;
    engine::Ref<engine::GameObject> body;
    // Runs on while the bottle is still, so a new shake picks up the wobble at whatever point the
    // sine has reached.
    float phase = 0.0f;
    void OnFrame() override {
        if (!bottle || !body) return;
        phase += engine::Time::deltaTime();
        // The swing is 0.25 radians, about 14 degrees, to either side, at nearly five swings a
        // second. When shaking ends the angle drops straight to 0 and the bottle stands upright.
        const float angle = bottle->isShaking ? 0.25f * std::sin(phase * 30.0f) : 0.0f;
        // Turns the drawn part alone. The rigidbody and the spray hang on the bottle object itself
        // and don't wobble.
        body->transform().SetLocalRotation(glm::angleAxis(angle, glm::vec3(0.0f, 0.0f, 1.0f)));
    }
};

class FlashLook : public engine::Component {
public:
    engine::Ref<WaterSprayTarget> target;
    engine::Ref<engine::ShapeRenderer> face;
    engine::Color normal;
    void OnFrame() override {
        if (!target || !face) return;
        // The colour is written anew each frame from the target's state, so the flash ends by
        // itself when the splash stops.
        face->color = target->particleSystemPlaying ? engine::Color::FromBytes(120, 220, 255) : normal;
    }
};

// The charge phase and the opening of the bottles: "Shake!" while the HUD timer counts the
// charge seconds down, then the sprays open, "Spray!" for two seconds, and the driver schedules
// the end.
class BottleWaddleStage : public engine::Component {
public:
    engine::Ref<Fizzmoor::Common::PartyGameCore> core;
    engine::Ref<Fizzmoor::Common::TimeController> timer;
    engine::Ref<BottleWaddleGameDriver> driver;
    std::vector<engine::Ref<Fizzmoor::Common::CrazyMotionAdapter>> adapters;
    std::vector<engine::Ref<engine::GameObject>> sprays;
    engine::Ref<engine::ui::Text> instruction;
    // Set once and not cleared. The timer is started a second time for the spray phase, and this
    // keeps its running out from opening the bottles again.
    bool opened = false;
    double openedAt = 0.0;

    // The text stays up through the whole charge, because the hiding in OnFrame waits for opened.
    void StartCharging() {
        if (timer) timer->StartTimer(BottleWaddleScene::kChargeSeconds);
        Show(LocalizedStringKey::BOTTLE_WADDLE_INSTRUCTION_SHAKE.GetLocalizedString());
    }

    void OpenBottles() {
        // When the state is not active, the method returns before opened is set, so a later call
        // can still open the bottles.
        if (opened || !core || !Fizzmoor::Common::GameStateExtensions::IsConsideredActive(core->state.Value())) return;
        opened = true;
        openedAt = engine::Time::time();
        // The order matters: the charge stops growing, the sprays become active, and after that
        // the driver asks them for their durations.
        for (auto& adapter : adapters) {
            if (adapter) adapter->Stop();
        }
        for (auto& spray : sprays) {
            if (spray) spray->SetActive(true);
        }
        // The HUD timer counts the spray phase down to the end of the game.
        if (driver) {
            const float secondsToEnd = driver->CalculateAndScheduleGameEnd();
            // The timer takes whole seconds. Rounding up turns 10.4 into 11, so the display does
            // not reach zero before the game ends.
            if (timer) timer->StartTimer(static_cast<int>(std::ceil(secondsToEnd)));
        }
        Show(LocalizedStringKey::BOTTLE_WADDLE_INSTRUCTION_SPRAY.GetLocalizedString());
    }

    void OnFrame() override {
        // Two seconds after opening the text is hidden. Later frames repeat the call, which
        // changes nothing more.
        if (opened && instruction && engine::Time::time() - openedAt > 2.0) instruction->gameObject().SetActive(false);
    }

private:
    void Show(const std::string& text) {
        if (!instruction) return;
        instruction->SetText(text);
        instruction->gameObject().SetActive(true);
    }
};

// One Bool parameter and a lone Idle state give the components a flag to set. The visible wobble
// and flash come from the look classes above.
std::shared_ptr<engine::AnimatorController> BoolAnimations(const char* name, const char* parameter) {
    return engine::AnimatorController::Create(name, {{parameter, engine::AnimatorControllerParameterType::Bool}},
                                              {}, {{"Idle", "", 1.0f, ""}}, {}, "Idle");
}

}  // namespace

std::string BottleWaddleScene::RecordingPath() {
    return Common::MiniGameSceneKit::BundledRecordingPath("two-players-waddling.json");
}

void BottleWaddleScene::Register(BottleWaddleSceneSettings settings) {
    // Build is handed over as a function together with the settings; it is not called here.
    Common::MiniGameSceneKit::Register(kSceneName, &Build, std::move(settings));
}

void BottleWaddleScene::Build(engine::Scene& scene, const BottleWaddleSceneSettings& settings) {
    using namespace Fizzmoor::Common;
    MiniGameSceneOptions options;
    options.gameId = GameId::BottleWaddle;
    options.logName = "BottleWaddle";
    options.input = settings.input;
    options.bundledRecording = RecordingPath();
    options.withSetupScreen = settings.withSetupScreen;
    options.shortRule = LocalizedStringKey::MINIGAME_SHORT_RULE_BOTTLE_WADDLE;
    // The stage starts the timer itself, first for the charge and then for the spray, so the timer
    // must not be tied to the game length.
    options.timerRunsGameLength = false;
    const MiniGameScene kit = MiniGameSceneKit::Build(scene, options);
    // The driver ends the game after the sprays; the core's own limit must not come first.
    if (kit.core->activity && kit.core->activity->enableTimeLimit) {
        // An activity with its time limit switched off is left as it is, since there is no limit
        // to push back.
        kit.core->activity->overrideMetagameTimeLimit = true;
        kit.core->activity->customTimeLimit = kCoreTimeLimit;
    }

    engine::GameObject& stageObject = scene.CreateGameObject("BottleWaddleStage");
    auto& driver = stageObject.AddComponent<BottleWaddleGameDriver>();
    // Set outright, so the driver does not depend on its own scene search.
    driver.gameCore = kit.core;
    auto& stage = stageObject.AddComponent<BottleWaddleStage>();
    stage.core = kit.core;
    stage.timer = kit.timer;
    stage.driver = &driver;
    // The callbacks are held by the driver and the kit. They capture a reference that can be
    // tested, not a bare pointer, in case the stage is gone when they run.
    engine::Ref<BottleWaddleStage> stageRef(&stage);
    driver.onGameStart.Add([stageRef] {
        if (stageRef) stageRef->StartCharging();
    });
    kit.OnTimesUp([stageRef] {
        if (stageRef) stageRef->OpenBottles();
    });
    auto& instructionRect = MiniGameSceneKit::UiElement(scene, *kit.hud, "Instruction", {0.5f, 0.5f}, {0.0f, 120.0f}, {900.0f, 160.0f});
    stage.instruction = &MiniGameSceneKit::UiText(instructionRect.gameObject(), "", 110.0f, glm::vec4(1.0f));
    // Hidden until the stage has something to show; Show activates it again.
    instructionRect.gameObject().SetActive(false);

    for (int player = 0; player < 2; ++player) {
        // Player 0 stands on the left and player 1 on the right. The sign mirrors the x position,
        // so a bottle and its target share -3.84 or 3.84.
        const float side = player == 0 ? -1.0f : 1.0f;
        const engine::Color colour = MiniGameSceneKit::PlayerColor(player);

        // The player's points, pushed to the side's score controller.
        BazaarPartyScoreController* scoreSide = kit.scores[size_t(player)];
        auto& points = scene.CreateGameObject(fmt::format("Points{}", player + 1), &scoreSide->gameObject())
                           .AddComponent<PointsScoreController>();
        points.player = player == 0 ? Agent::PlayerOne : Agent::PlayerTwo;
        points.scoreController = scoreSide;

        auto& detector = scene.CreateGameObject(fmt::format("Waddle{}", player + 1), &stageObject).AddComponent<Lumo::CrazyMotionDetector>();
        detector.cvDetectionManager = kit.detection;
        detector.playerIndex = player;
        // Both hips get the same settings, so moving one side counts as much as moving the other.
        detector.nodeConfigs = {{Lumo::Pose::kLeftHipNodeIndex, kHipReferenceInches, 2.0f},
                                {Lumo::Pose::kRightHipNodeIndex, kHipReferenceInches, 2.0f}};
        auto& adapter = detector.gameObject().AddComponent<CrazyMotionAdapter>();
        adapter.crazyMotionDetector = &detector;
        // The stage keeps the adapter in order to stop it when the bottles open.
        stage.adapters.emplace_back(&adapter);

        // The target above the player.
        engine::GameObject& targetObject = scene.CreateGameObject(fmt::format("Target{}", player + 1));
        // Must be the layer in the spray's collision mask below; on another layer the drops would
        // pass through without scoring.
        targetObject.SetLayer(kTargetLayer);
        targetObject.transform().SetPosition({side * 3.84f, 9.0f, 0.0f});
        // The same radius as the white face, so a drop lands where the target appears to be.
        targetObject.AddComponent<engine::CircleCollider2D>().SetRadius(1.1f);
        // The face has the lowest sorting order of the three discs; the ring at 9 and the bull at
        // 10 lie over it.
        auto& face = MiniGameSceneKit::Circle(targetObject, 1.1f, engine::Color::White(), 8);
        MiniGameSceneKit::Circle(Child(targetObject, "Ring", {0.0f, 0.0f}), 0.75f, colour, 9);
        MiniGameSceneKit::Circle(Child(targetObject, "Bull", {0.0f, 0.0f}), 0.35f, engine::Color::FromBytes(230, 50, 50), 10);
        auto& target = targetObject.AddComponent<WaterSprayTarget>();
        target.pointsScoreController = &points;
        auto& targetAnimator = targetObject.AddComponent<engine::Animator>();
        targetAnimator.SetController(BoolAnimations("Target", WaterSprayTarget::kIsGettingSpread));
        target.onGettingHitAnimators.emplace_back(&targetAnimator);
        // Placed 0.8 below the centre, inside the rim at 1.1, on the side where drops from the
        // bottle arrive.
        engine::GameObject& splash = Child(targetObject, "Splash", {0.0f, -0.8f});
        auto& splashParticles = splash.AddComponent<engine::ParticleSystem>();
        splashParticles.main.startLifetime = engine::ParticleRange(0.3f, 0.6f);
        splashParticles.main.startSpeed = engine::ParticleRange(1.0f, 2.5f);
        splashParticles.main.startSize = engine::ParticleRange(0.08f, 0.16f);
        splashParticles.main.startColor = glm::vec4(0.7f, 0.9f, 1.0f, 1.0f);
        splashParticles.main.gravityModifier = 0.5f;
        splashParticles.main.simulationSpace = engine::ParticleSystemSimulationSpace::World;
        // The splash must wait for a hit and not play when the scene starts.
        splashParticles.main.playOnAwake = false;
        splashParticles.emission.rateOverTime = 30.0f;
        splashParticles.shape.shapeType = engine::ParticleSystemShapeType::Circle;
        splashParticles.shape.radius = 0.5f;
        splash.AddComponent<ParticleDots>().sortingOrder = 12;
        target.onHitParticleSystem = &splashParticles;
        auto& flash = targetObject.AddComponent<FlashLook>();
        flash.target = &target;
        flash.face = &face;
        // Has to match the colour the face was created with, or the target would change colour on
        // its first frame.
        flash.normal = engine::Color::White();

        // The bottle at the hips.
        engine::GameObject& bottleObject = scene.CreateGameObject(fmt::format("Bottle{}", player + 1));
        bottleObject.transform().SetPosition({side * 3.84f, 4.5f, 0.0f});
        auto& body = bottleObject.AddComponent<engine::Rigidbody>();
        // HipBottle places this body. Gravity would pull it away from the hips, and free rotation
        // would let it tumble.
        body.SetUseGravity(false);
        body.SetFreezeRotation(true);
        auto& hips = bottleObject.AddComponent<HipBottle>();
        hips.player = player == 0 ? Agent::PlayerOne : Agent::PlayerTwo;
        hips.targetRigidbody = &body;
        // The drawn bottle is a separate child, so it can be turned by the wobble and scaled by
        // the spray without changing the rigidbody's object.
        engine::GameObject& look = Child(bottleObject, "Look", {0.0f, 0.0f});
        MiniGameSceneKit::Rectangle(look, {0.8f, 1.6f}, engine::Color::FromBytes(90, 200, 120).WithAlpha(0.85f), 14);
        MiniGameSceneKit::Rectangle(Child(look, "Neck", {0.0f, 1.0f}), {0.36f, 0.5f}, engine::Color::FromBytes(90, 200, 120).WithAlpha(0.85f), 14);
        MiniGameSceneKit::Rectangle(Child(look, "Cap", {0.0f, 1.3f}), {0.44f, 0.14f}, engine::Color::FromBytes(220, 40, 40), 15);
        MiniGameSceneKit::Rectangle(Child(look, "Label", {0.0f, -0.1f}), {0.8f, 0.5f}, colour, 16);
        auto& bottle = bottleObject.AddComponent<SodaBottle>();
        bottle.gameStateChannel = kit.core->gameStateChannel;
        bottle.crazyMotionAdapter = &adapter;
        auto& shakeAnimator = bottleObject.AddComponent<engine::Animator>();
        shakeAnimator.SetController(BoolAnimations("Bottle", SodaBottle::kIsShaking));
        bottle.bottleShakeAnimator = &shakeAnimator;
        // Five bubbles fill the bottle as the charge grows.
        for (int level = 0; level < 5; ++level) {
            // The bubbles sit at -0.6, -0.32, -0.04, 0.24 and 0.52, inside the bottle's height of
            // -0.8 to 0.8.
            engine::GameObject& bubble = Child(look, "Level", {0.0f, -0.6f + 0.28f * float(level)});
            MiniGameSceneKit::Circle(bubble, 0.12f, engine::Color(1.0f, 1.0f, 1.0f, 0.95f), 17);
            // Starts dark; SodaBottle switches levels on but not off.
            bubble.SetActive(false);
            // The levels appear at 0.2, 0.4, 0.6, 0.8 and 1.0 of the charge, so the fifth needs a
            // full bottle.
            bottle.shakeEnergyLevelEffectsList.push_back({0.2f * float(level + 1), &bubble});
        }
        auto& wobble = bottleObject.AddComponent<WobbleLook>();
        wobble.bottle = &bottle;
        wobble.body = &look;

        // The spray, opened by the stage.
        engine::GameObject& sprayObject = Child(bottleObject, "Spray", {0.0f, 1.4f});
        auto& particles = sprayObject.AddComponent<engine::ParticleSystem>();
        particles.main.duration = 1.0f;
        particles.main.loop = true;
        particles.main.startLifetime = engine::ParticleRange(1.5f);
        particles.main.startSize = engine::ParticleRange(0.14f, 0.24f);
        particles.main.startColor = glm::vec4(0.55f, 0.85f, 1.0f, 1.0f);
        particles.main.gravityModifier = 0.45f;
        // Drops already in the air keep their path when the player moves; in local space the whole
        // jet would swing with the bottle.
        particles.main.simulationSpace = engine::ParticleSystemSimulationSpace::World;
        particles.main.playOnAwake = false;
        // At 30 drops a second living 1.5 s, about 45 are in the air, so the cap leaves room for a
        // higher rate.
        particles.main.maxParticles = 400;
        particles.emission.rateOverTime = 30.0f;
        particles.shape.shapeType = engine::ParticleSystemShapeType::Cone;
        particles.shape.angle = 6.0f;
        particles.shape.radius = 0.1f;
        // Tips the cone by a quarter turn so that the drops leave upwards, towards the target.
        particles.shape.rotation = {-90.0f, 0.0f, 0.0f};
        particles.collision.enabled = true;
        // One bit for the target layer: 1 shifted by 10 is 1024. Drops ignore the other layers,
        // the bottle's included unless it is moved to this one.
        particles.collision.collidesWith = 1u << kTargetLayer;
        // A hit takes the drop's whole lifetime, so one drop cannot strike twice.
        particles.collision.lifetimeLoss = 1.0f;
        sprayObject.AddComponent<ParticleDots>().sortingOrder = 18;
        auto& spraySound = sprayObject.AddComponent<engine::AudioSource>();
        spraySound.SetClip(SynthLoops::Spray());
        spraySound.SetLoop(true);
        spraySound.SetPlayOnAwake(false);
        auto& spreading = sprayObject.AddComponent<engine::Animator>();
        spreading.SetController(BoolAnimations("Spray", WaterSprayController::kIsSpreading));
        auto& spray = sprayObject.AddComponent<WaterSprayController>();
        // The same adapter that charged the bottle, so the spray works from that player's own
        // charge.
        spray.crazyMotionTracker = &adapter;
        spray.waterSprayParticleSystem = &particles;
        spray.waterHeightCurve = engine::Ease::OutQuad;
        spray.scaleTransform = &look;
        spray.bottleSpreadingAnimator = &spreading;
        spray.sodaBottle = &bottle;
        spray.audioSource = &spraySound;
        // Switched off after the components are wired, and left off until the stage opens the
        // bottles.
        sprayObject.SetActive(false);
        stage.sprays.emplace_back(&sprayObject);
        // The stage activates the object, while the driver needs the controller for its duration;
        // both lists must hold the spray.
        driver.sprayControllers.emplace_back(&spray);
    }
}

}  // namespace Fizzmoor::BottleWaddle
