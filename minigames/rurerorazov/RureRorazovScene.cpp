/*
 * Builds the splat-scrubbing scene entirely in code: templates for the splats and their missiles,
 * the divided window, the game rule, and for each player a score path, a spawner and a sponge per
 * wrist. In play, a sponge touching a splat feeds its wrist's motion energy to MudTarget; a
 * cleaned splat fires its player's event trigger, and the handler listening for that event id adds
 * the point. One config is shared by the rule and both spawners, and one event channel joins the
 * splats to the handlers. The kit has to be built first, because the templates, handlers and
 * sponges all take their channel, scores and followers from it.
 */
#include "minigames/rurerorazov/RureRorazovScene.h"

#include "bodytracking/motion/CrazyMotionDetector.h"
#include "bodytracking/records/Pose.h"
#include "buildingblocks/events/RBEventHandler.h"
#include "buildingblocks/events/RBEventTrigger.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/storage/AppPaths.h"
#include "engine/time/Time.h"
#include "foundation/localisation/LocalizedStringKey.h"
#include "gameruntime/definitions/CustomLabel.h"
#include "gameruntime/definitions/ObjectLabel.h"
#include "gameruntime/sessions/PointsScoreController.h"
#include "minigames/common/CrazyMotionAdapter.h"
#include "minigames/common/MiniGameSceneKit.h"
#include "minigames/common/SynthLoops.h"
#include "minigames/rurerorazov/HolePatcherGameRule.h"
#include "minigames/rurerorazov/MudTarget.h"
#include "minigames/rurerorazov/QuadrantSpawnManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace Fizzmoor::PortholePatch {
namespace {

using Fizzmoor::Common::CustomLabel;
using Fizzmoor::Common::MiniGameScene;
using Fizzmoor::Common::MiniGameSceneKit;
using Key = Fizzmoor::Common::CustomLabel::Key;

// The offset is local, so the child moves, scales and switches off with its parent. The splat
// relies on this: the drops hang on Mud and shrink with it, while the bubbles hang on the root and
// do not.
engine::GameObject& Child(engine::GameObject& parent, const char* name, glm::vec2 at) {
    engine::GameObject& object = parent.scene()->CreateGameObject(name, &parent);
    object.transform().SetLocalPosition({at, 0.0f});
    return object;
}

// An irregular blob of `radius` with `bumps` lobes.
std::vector<glm::vec2> Blob(float radius, int bumps, float phase) {
    // The radius swings between 0.64 and 1.0 times `radius` (0.82 plus or minus 0.18), so the
    // outline never leaves the circle of that radius. A whole number of bumps makes the last point
    // run on into the first without a jump, and the first point is not repeated at the end.
    std::vector<glm::vec2> points;
    const int count = 28;
    for (int i = 0; i < count; ++i) {
        const float a = 6.2831853f * float(i) / float(count);
        const float r = radius * (0.82f + 0.18f * std::sin(float(bumps) * a + phase));
        points.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return points;
}

// How a splat looks: it shrinks and pales as it is cleaned, bubbles while scrubbed, and once
// clean pops away and is removed.
class MudSplatLook : public engine::Component {
public:
    // The references test false once their object is gone, which is why OnFrame checks them before
    // use.
    engine::Ref<MudTarget> target;
    engine::Ref<engine::GameObject> mud;
    engine::Ref<engine::GameObject> bubbles;
    // Scene time at which the exit was first seen; negative means the splat is not clean yet.
    double cleanedAt = -1.0;

    // Reads MudTarget's state each frame and never changes it; the only effects are the scale of
    // the mud, the visibility of the bubbles and, at the end, the removal of the whole splat.
    void OnFrame() override {
        if (!target || !mud) return;
        // The floor of 0.01 avoids a division by zero when the required time is zero, and the
        // clamp holds the look at fully clean if the completed time overshoots.
        const float progress = std::clamp(target->timeCompleted / std::max(0.01f, target->timeRequiredToClean), 0.0f, 1.0f);
        if (target->mState == MudTarget::State::AnimateOut) {
            // Stamped only once, on the first frame in AnimateOut; stamping it every frame would
            // hold t at zero and the splat would never be removed.
            if (cleanedAt < 0.0) cleanedAt = engine::Time::time();
            const float t = float(engine::Time::time() - cleanedAt) / 0.35f;
            // Starts from 0.4 because cleaning ends there (1 - 0.6 * 1), so the pop continues the
            // shrinking without a visible jump. Half way, at 0.175 s, the scale is about 0.2; the
            // added 0.001 keeps it from reaching zero.
            mud->transform().SetLocalScale(glm::vec3(std::max(0.0f, 0.4f * (1.0f - t)) + 0.001f));
            if (bubbles) bubbles->SetActive(true);
            // This component sits on the splat's root, so the collider, sound, triggers and
            // MudTarget go with it, 0.35 s after the exit was first seen.
            if (t >= 1.0f) engine::Destroy(&gameObject());
            return;
        }
        // Half cleaned gives a scale of 0.7, fully cleaned 0.4. Only the Mud child is scaled, so
        // the collider on the root keeps its full size and a nearly clean splat is as easy to hit
        // as a new one.
        mud->transform().SetLocalScale(glm::vec3(1.0f - 0.6f * progress, 1.0f - 0.6f * progress, 1.0f));
        // Follows contact, not energy: a sponge resting still on the splat shows bubbles too.
        if (bubbles) bubbles->SetActive(!target->inContactCrazyMotions.empty());
    }
};

// The parameter and state names come from MudTarget's constants because MudTarget drives the
// animator by those names; a literal here could drift away from them. Loop is a repeating clip,
// Exit a one-second clip that plays once.
std::shared_ptr<engine::AnimatorController> SplatAnimations() {
    return engine::AnimatorController::Create(
        "MudSplat", {{MudTarget::kIsWashing, engine::AnimatorControllerParameterType::Bool}},
        {{"Loop", 1.0f, 30.0f, true, {}}, {"Exit", 1.0f, 30.0f, false, {}}},
        {{MudTarget::kLoopState, "Loop", 1.0f, ""}, {MudTarget::kExitState, "Exit", 1.0f, ""}}, {}, MudTarget::kLoopState);
}

engine::Prefab Missile() {
    return engine::Prefab{"MudMissile", [](engine::GameObject& root) {
        const engine::Color mud = engine::Color::FromBytes(110, 72, 38);
        // The tail trails to the missile's left, back towards where it came from.
        engine::GameObject& tail = Child(root, "Tail", {-0.55f, 0.0f});
        // Centred at -0.55 and 0.9 wide, the tail spans x -1.0 to -0.1. Its near end therefore
        // lies under the body, which has radius 0.35 and is drawn one order higher.
        MiniGameSceneKit::Rectangle(tail, {0.9f, 0.22f}, mud.WithAlpha(0.55f), 19);
        MiniGameSceneKit::Circle(root, 0.35f, mud, 20);
    }};
}

// Returns a recipe, not an object: the splats are made from it after Build has returned. The
// lambda therefore captures the channel and the variant by value and keeps no reference to the
// kit, which is a local of Build.
engine::Prefab SplatTemplate(const MiniGameScene& kit, int variant) {
    auto channel = kit.core->gameEventChannel;
    return engine::Prefab{fmt::format("MudSplat{}", variant + 1), [channel, variant](engine::GameObject& root) {
        auto& collider = root.AddComponent<engine::CircleCollider2D>();
        collider.SetRadius(RureRorazovScene::kSplatRadius);
        // As a trigger the splat reports overlaps without pushing the sponge away.
        collider.SetIsTrigger(true);
        auto& sound = root.AddComponent<engine::AudioSource>();
        sound.SetClip(Fizzmoor::Common::SynthLoops::Scrub());
        sound.SetLoop(true);
        // Silent until MudTarget starts it on contact; otherwise each splat would make scrubbing
        // noise from the moment it appears.
        sound.SetPlayOnAwake(false);
        sound.SetVolume(0.6f);
        auto& animator = root.AddComponent<engine::Animator>();
        animator.SetController(SplatAnimations());

        // The visible mud is a child so that it can be hidden during the missile's flight and
        // scaled during cleaning without touching the collider and logic on the root.
        engine::GameObject& mud = Child(root, "Mud", {0.0f, 0.0f});
        auto& blob = mud.AddComponent<engine::ShapeRenderer>();
        blob.shape = engine::ShapeKind::Polygon;
        // Variant 0 has five lobes at phase 0, variant 1 six lobes at phase 0.7. The blob's
        // greatest radius equals the collider's, so the dents in its outline count as contact too.
        blob.points = Blob(RureRorazovScene::kSplatRadius, 5 + variant, 0.7f * float(variant));
        blob.color = variant == 0 ? engine::Color::FromBytes(120, 80, 40) : engine::Color::FromBytes(96, 66, 36);
        blob.sortingOrder = 10;
        for (int i = 0; i < 3; ++i) {
            // Steps of 2.1 radians are close to a third of a turn, which spreads the three drops
            // evenly. They reach out to 0.45 + 0.16 = 0.61, inside the blob's smallest radius of
            // 0.64, so none sticks out.
            const float a = 2.1f * float(i) + float(variant);
            engine::GameObject& drop = Child(mud, "Drop", {0.45f * std::cos(a), 0.45f * std::sin(a)});
            MiniGameSceneKit::Circle(drop, 0.16f, engine::Color::FromBytes(70, 45, 22), 11);
        }
        engine::GameObject& bubbles = Child(root, "Bubbles", {0.0f, 0.0f});
        for (int i = 0; i < 5; ++i) {
            // Five steps of 1.3 radians make slightly more than a full turn, and the radius
            // alternates between 0.12 and 0.16, so the ring looks uneven.
            const float a = 1.3f * float(i);
            engine::GameObject& bubble = Child(bubbles, "Bubble", {0.7f * std::cos(a), 0.7f * std::sin(a)});
            MiniGameSceneKit::Circle(bubble, 0.12f + 0.04f * float(i % 2), engine::Color(1.0f, 1.0f, 1.0f, 0.85f), 12);
        }
        bubbles.SetActive(false);
        // Hidden until the missile lands; MudTarget switches it on through enabledAfterAppearIn
        // below.
        mud.SetActive(false);

        auto& target = root.AddComponent<MudTarget>();
        target.progressAnimator = &animator;
        // Has the same values as the Exit clip in SplatAnimations; change the two together.
        target.exitAnimationClip = engine::AnimationClipInfo{"Exit", 1.0f, 30.0f, false, {}};
        target.missileAppearTemplate = Missile();
        target.enabledAfterAppearIn = &mud;
        // Each splat carries a trigger for both players because the templates are shared by the
        // two spawners; which one fires is decided by the player the splat belongs to.
        for (int player = 0; player < 2; ++player) {
            engine::GameObject& triggerObject = Child(root, player == 0 ? "Player1Complete" : "Player2Complete", {0.0f, 0.0f});
            triggerObject.AddComponent<Fizzmoor::Common::ObjectLabel>().labels = {
                player == 0 ? Fizzmoor::Common::ObjectLabel::Key::PlayerOne : Fizzmoor::Common::ObjectLabel::Key::PlayerTwo};
            auto& trigger = triggerObject.AddComponent<Fizzmoor::Common::RBEventTrigger>();
            trigger.publishChannel = channel;
            // This id is the link to the score: it has to equal the one in the acceptedEvents of
            // that player's handler in Build, or a cleaned splat gives no point.
            trigger.gameEvent->eventId = player == 0 ? RureRorazovScene::kPlayer1CleanedEvent : RureRorazovScene::kPlayer2CleanedEvent;
            trigger.gameEvent->type = Fizzmoor::Common::TriggerType::Custom;
            (player == 0 ? target.onPlayer1Complete : target.onPlayer2Complete) = &trigger;
        }
        auto& look = root.AddComponent<MudSplatLook>();
        look.target = &target;
        look.mud = &mud;
        look.bubbles = &bubbles;
    }};
}

}  // namespace

std::string RureRorazovScene::RecordingPath() {
    return Common::MiniGameSceneKit::BundledRecordingPath("two-players-scrubbing.json");
}

void RureRorazovScene::Register(RureRorazovSceneSettings settings) {
    Common::MiniGameSceneKit::Register(kSceneName, &Build, std::move(settings));
}

void RureRorazovScene::Build(engine::Scene& scene, const RureRorazovSceneSettings& settings) {
    using namespace Fizzmoor::Common;
    // Seeded before anything is built, so that later random draws repeat from run to run. Without
    // a seed the generator keeps its present state.
    if (settings.randomSeed) engine::Random::InitState(*settings.randomSeed);

    MiniGameSceneOptions options;
    options.gameId = GameId::HolePatcher;
    options.logName = "HolePatcher";
    options.input = settings.input;
    options.bundledRecording = RecordingPath();
    options.withSetupScreen = settings.withSetupScreen;
    options.shortRule = LocalizedStringKey::MINIGAME_SHORT_RULE_HOLE_PATCHER;
    const MiniGameScene kit = MiniGameSceneKit::Build(scene, options);

    // Shared ownership: the rule and both spawners hold this same object, so a change to it
    // reaches all three.
    auto config = std::make_shared<HolePatcherGameConfig>();
    config->mudTargetTemplates = {SplatTemplate(kit, 0), SplatTemplate(kit, 1)};

    engine::GameObject& window = scene.CreateGameObject("Porthole");
    // The middle bar between the two halves of the window.
    engine::GameObject& bar = Child(window, "Divider", {0.0f, MiniGameSceneKit::kWorldHeight * 0.5f});
    // Sorting order 4 puts the bar above the tinted halves at 3 and below the splats, which start
    // at 10.
    MiniGameSceneKit::Rectangle(bar, {0.16f, MiniGameSceneKit::kWorldHeight}, engine::Color::FromBytes(70, 80, 95), 4);
    // Shown by the rule during the setup: each half tinted in its player's colour.
    engine::GameObject& overlay = Child(window, "SetupOverlay", {0.0f, 0.0f});
    for (int player = 0; player < 2; ++player) {
        const float side = player == 0 ? -1.0f : 1.0f;
        engine::GameObject& half = Child(overlay, player == 0 ? "Half1" : "Half2",
                                         {side * MiniGameSceneKit::kWorldWidth * 0.25f, MiniGameSceneKit::kWorldHeight * 0.5f});
        // Each half is 0.2 narrower than half the world and centred on its quarter line, which
        // leaves 0.1 free on either side. The divider reaches only 0.08 from the middle, so the
        // tint does not run under it.
        MiniGameSceneKit::Rectangle(half, {MiniGameSceneKit::kWorldWidth * 0.5f - 0.2f, MiniGameSceneKit::kWorldHeight},
                                    MiniGameSceneKit::PlayerColor(player).WithAlpha(0.08f), 3);
    }
    overlay.SetActive(false);

    engine::GameObject& ruleObject = scene.CreateGameObject("HolePatcherGameRule");
    auto& rule = ruleObject.AddComponent<HolePatcherGameRule>();
    rule.config = config;
    rule.gameCore = kit.core;
    rule.setupOverlay = &overlay;

    for (int player = 0; player < 2; ++player) {
        // One point per splat cleaned, through the event bus.
        BazaarPartyScoreController* side = kit.scores[size_t(player)];
        engine::GameObject& pointsObject = scene.CreateGameObject(fmt::format("Points{}", player + 1), &side->gameObject());
        auto& points = pointsObject.AddComponent<PointsScoreController>();
        points.player = player == 0 ? Agent::PlayerOne : Agent::PlayerTwo;
        points.scoreController = side;
        engine::GameObject& handlerObject = scene.CreateGameObject(fmt::format("CleanedHandler{}", player + 1), &ruleObject);
        auto& handler = handlerObject.AddComponent<RBEventHandler>();
        handler.gameEventChannel = kit.core->gameEventChannel;
        // Each handler takes only its own player's event, although both listen on the same
        // channel.
        handler.acceptedEvents = {player == 0 ? kPlayer1CleanedEvent : kPlayer2CleanedEvent};
        handler.reactionType = ReactionType::UpdatePlayerScore;
        handler.useCustomPointDelta = true;
        handler.customPointDelta = 1;

        engine::GameObject& spawnerObject = scene.CreateGameObject(fmt::format("SplatSpawner{}", player + 1), &ruleObject);
        auto& spawner = spawnerObject.AddComponent<QuadrantSpawnManager>();
        spawner.config = config;
        spawner.playerIndex = player;
        // The rule starts and ends the spawners through this list, so a spawner left out would
        // stay idle.
        rule.playerSpawnManagers.emplace_back(&spawner);

        // Each hand holds a sponge that scrubs with the energy of its own wrist.
        PoseFollower& follower = *kit.followers[size_t(player)];
        for (Key hand : {Key::LeftHand, Key::RightHand}) {
            engine::GameObject* node = follower.GetPoseNodeObject(hand);
            // A hand without a node object gets neither detector nor sponge; the other hand still
            // works.
            if (!node) continue;
            engine::GameObject& detectorObject =
                scene.CreateGameObject(fmt::format("Scrub{}{}", player + 1, hand == Key::LeftHand ? "Left" : "Right"), &ruleObject);
            // The detector lives on its own object under the rule, so switching the wrist node off
            // does not switch it off.
            auto& detector = detectorObject.AddComponent<Lumo::CrazyMotionDetector>();
            detector.cvDetectionManager = kit.detection;
            detector.playerIndex = player;
            // One wrist per detector, chosen by the same hand as the node, so that shaking one
            // hand cannot clean a splat that the other is merely resting on.
            detector.nodeConfigs = {{hand == Key::LeftHand ? Lumo::Pose::kLeftWristNodeIndex : Lumo::Pose::kRightWristNodeIndex,
                                     kScrubReferenceInches, 2.0f}};
            // Kinematic, because the tracked pose places the wrist; gravity and collisions must
            // not move it.
            node->AddComponent<engine::Rigidbody2D>().SetBodyType(engine::RigidbodyType2D::Kinematic);
            auto& sponge = node->AddComponent<engine::CircleCollider2D>();
            // With the splat's radius of 1.0, contact begins when the two centres are about 1.45
            // apart.
            sponge.SetRadius(kSpongeRadius);
            sponge.SetIsTrigger(true);
            // MudTarget takes the energy from this adapter on the touching part. A collider
            // without one scrubs nothing.
            node->AddComponent<CrazyMotionAdapter>().crazyMotionDetector = &detector;
            engine::GameObject& look = Child(*node, "Sponge", {0.0f, 0.0f});
            // Orders 21 and 22 keep the sponge and its foam in front of the splats and of the
            // flying missile at 20.
            MiniGameSceneKit::Circle(look, kSpongeRadius, MiniGameSceneKit::PlayerColor(player), 21);
            engine::GameObject& foam = Child(look, "Foam", {0.0f, 0.0f});
            MiniGameSceneKit::Rectangle(foam, {0.5f, 0.34f}, engine::Color::FromBytes(255, 230, 90), 22);
        }
    }

    // The callback holds a Ref and not a raw pointer, so a time-up that arrives after the rule is
    // destroyed does nothing.
    engine::Ref<HolePatcherGameRule> ruleRef(&rule);
    kit.OnTimesUp([ruleRef] {
        if (ruleRef) ruleRef->HandleTimesUp();
    });
}

}  // namespace Fizzmoor::PortholePatch
