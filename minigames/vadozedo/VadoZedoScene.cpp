/*
 * Builds the dodging game's scene in code: the prefabs for nests, junk, raccoon and bursts, and
 * the Build function that wires them together. Build takes core, session, pose followers and HUD
 * from the shared kit, fills one config that the rule, nests and throwers all point to, then adds
 * the boundaries, the rule, and for each player a thrower and a lives bar. The prefabs are recipes
 * whose lambdas build a fresh object, so they capture what they need by value. At run time the
 * nest's picture follows its animator, which NestLook polls. Lists are filled in player order,
 * starting at 0.
 */
#include "minigames/vadozedo/VadoZedoScene.h"

#include "buildingblocks/followers/PoseFollower.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/Feedback.h"
#include "engine/anim/FeedbackPlayer.h"
#include "engine/audio/AudioSource.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/storage/AppPaths.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "gameruntime/scores/HealthBarController.h"
#include "minigames/common/BoundaryDestructive.h"
#include "minigames/common/MiniGameSceneKit.h"
#include "minigames/common/SynthTones.h"
#include "minigames/vadozedo/AttackerSpawnManager.h"
#include "minigames/vadozedo/NestAttacker.h"
#include "minigames/vadozedo/NestBehaviour.h"
#include "minigames/vadozedo/RaccoonBehaviour.h"
#include "minigames/vadozedo/VadoZedoGameConfig.h"
#include "minigames/vadozedo/VadoZedoGameRule.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace Fizzmoor::VadoZedo {
namespace {

using Fizzmoor::Common::CustomLabel;
using Fizzmoor::Common::MiniGameSceneKit;
using Fizzmoor::Common::SynthTones;
using Key = CustomLabel::Key;

// The side boundaries are placed relative to this, 3.5 units beyond the edge of the world's width.
constexpr float kHalfWidth = MiniGameSceneKit::kWorldWidth * 0.5f;

// The position is local to the parent, so the child moves with it; the parent must already belong
// to a scene, since the child is created there.
engine::GameObject& Child(engine::GameObject& parent, const char* name, glm::vec2 at) {
    engine::GameObject& child = parent.scene()->CreateGameObject(name, &parent);
    child.transform().SetLocalPosition({at, 0.0f});
    return child;
}

// The points are in the object's own space, so the shape follows its transform. Parts are layered
// by the order value: the eggs at 13 sit behind the bowl at 14, for example.
engine::ShapeRenderer& Polygon(engine::GameObject& object, std::vector<glm::vec2> points, engine::Color color, int order) {
    auto& shape = object.AddComponent<engine::ShapeRenderer>();
    shape.shape = engine::ShapeKind::Polygon;
    shape.points = std::move(points);
    shape.color = color;
    shape.sortingOrder = order;
    return shape;
}

// Speed and size are the upper ends of their ranges; the lower ends are 0.4 and 0.5 of them. A
// speed of 4 and a size of 0.22 give particles from 1.6 to 4 and from 0.11 to 0.22.
engine::ParticleSystem& Burst(engine::GameObject& object, engine::Color colour, int count, float speed, float size) {
    return MiniGameSceneKit::AddParticleBurst(object, {.color = colour,
                                                       .count = count,
                                                       .lifetime = {0.4f, 0.8f},
                                                       .speed = {0.4f * speed, speed},
                                                       .size = {0.5f * size, size},
                                                       .gravity = 0.8f,
                                                       .radius = 0.4f,
                                                       .duration = 0.6f});
}

// Idle -> (hit) Hit -> Idle and Idle -> (opponentHit) Cheer -> Idle; "percentageHealth" is read by
// the nest's look.
std::shared_ptr<engine::AnimatorController> NestAnimations() {
    using engine::AnimatorCondition;
    // The transition to Hit names no source state, while Cheer starts from Idle. Hit and Cheer go
    // back without a condition, at the end of their 0.35 s clips. Health defaults to 1, so a new
    // nest shows all its eggs before anything has set the parameter.
    return engine::AnimatorController::Create(
        "Nest",
        {{"hit", engine::AnimatorControllerParameterType::Trigger},
         {"opponentHit", engine::AnimatorControllerParameterType::Trigger},
         {"percentageHealth", engine::AnimatorControllerParameterType::Float, 1.0f}},
        {{"Idle", 1.0f, 30.0f, true, {}}, {"Hit", 0.35f, 30.0f, false, {}}, {"Cheer", 0.35f, 30.0f, false, {}}},
        {{"Idle", "Idle"}, {"Hit", "Hit"}, {"Cheer", "Cheer"}},
        {{"", "Hit", {{AnimatorCondition::Mode::If, "hit", 0.0f}}},
         {"Idle", "Cheer", {{AnimatorCondition::Mode::If, "opponentHit", 0.0f}}},
         {"Hit", "Idle", {}, true, 1.0f},
         {"Cheer", "Idle", {}, true, 1.0f}},
        "Idle");
}

// Shows the nest's state: an egg per life left, a red flash while hit, a little hop while the
// other player is hit.
class NestLook : public engine::Component {
public:
    // NestTemplate fills these fields after adding the component. The eggs are stored from left to
    // right, and OnFrame relies on that order; bowlColour is the colour the bowl returns to after
    // a flash.
    engine::Ref<engine::Animator> animator;
    std::vector<engine::Ref<engine::GameObject>> eggs;
    engine::Ref<engine::ShapeRenderer> bowl;
    engine::Ref<engine::GameObject> picture;
    engine::Color bowlColour;

    // Polls the animator instead of being told about hits, so whoever sets the parameter and
    // triggers needs no link to this component.
    void OnFrame() override {
        if (!animator) return;
        const float health = animator->GetFloat("percentageHealth");
        // Health is a fraction, so with five eggs 0.6 shows three. Rounding matters: a product
        // that lands just under 3 would lose an egg if it were cut off instead.
        const int shown = static_cast<int>(std::lround(health * static_cast<float>(eggs.size())));
        // The eggs with the lowest indexes stay, so they disappear from the right. Activity is set
        // both ways, which brings eggs back if the health rises.
        for (size_t i = 0; i < eggs.size(); ++i) {
            if (eggs[i]) eggs[i]->SetActive(static_cast<int>(i) < shown);
        }
        const engine::AnimatorStateInfo state = animator->GetCurrentAnimatorStateInfo();
        // The colour is written on each frame, so the flash ends by itself once the animator
        // leaves Hit.
        if (bowl) bowl->color = state.IsName("Hit") ? engine::Color::FromBytes(230, 50, 40) : bowlColour;
        if (picture) {
            // Half a sine wave: 0 at the start, 0.15 at the middle of the clip and about 0 at its
            // end. The clamp to 1 keeps the picture from dipping below its place if the normalized
            // time runs past the end.
            const float hop = state.IsName("Cheer") ? 0.15f * std::sin(3.14159f * std::min(1.0f, state.normalizedTime)) : 0.0f;
            // Moves the picture child and not the root, so the collider stays where it is during a
            // hop.
            picture->transform().SetLocalPosition({0.0f, hop, 0.0f});
        }
    }
};

// The lambda holds its own share of the config, which keeps it alive as long as the template. The
// config must not be null: the number of lives is read from it when a nest is built.
engine::Prefab NestTemplate(int player, std::shared_ptr<const VadoZedoGameConfig> config) {
    return engine::Prefab{fmt::format("Nest{}", player + 1), [player, config](engine::GameObject& root) {
        root.SetTag("Nest");
        // A kinematic body is moved by its transform or by code, and the impact of junk does not
        // push it away.
        root.AddComponent<engine::Rigidbody2D>().SetBodyType(engine::RigidbodyType2D::Kinematic);
        auto& shape = root.AddComponent<engine::CircleCollider2D>();
        shape.SetRadius(VadoZedoScene::kNestRadius);
        auto& animator = root.AddComponent<engine::Animator>();
        animator.SetController(NestAnimations());
        auto& nest = root.AddComponent<NestBehaviour>();
        nest.mCollider = &shape;
        nest.animators.push_back(&animator);
        nest.gameConfig = config;
        // The picture sits on top of the head: a bowl of twigs with the eggs in it.
        engine::GameObject& picture = Child(root, "Picture", {0.0f, 0.0f});
        nest.sprite = &picture;
        engine::GameObject& ring = Child(picture, "Ring", {0.0f, 0.0f});
        // The ring has the collider's radius, so it shows the exact area in which junk counts as
        // touching the nest.
        MiniGameSceneKit::Circle(ring, VadoZedoScene::kNestRadius, MiniGameSceneKit::PlayerColor(player).WithAlpha(0.35f), 12);
        const engine::Color twigs = engine::Color::FromBytes(139, 94, 52);
        engine::GameObject& bowlObject = Child(picture, "Bowl", {0.0f, 0.35f});
        auto& bowl = Polygon(bowlObject, {{-0.8f, 0.15f}, {-0.55f, -0.3f}, {0.55f, -0.3f}, {0.8f, 0.15f}}, twigs, 14);
        // Four twigs at x -0.45, -0.15, 0.15 and 0.45, overlapping because each is 0.5 wide.
        for (int i = 0; i < 4; ++i) {
            engine::GameObject& twig = Child(bowlObject, "Twig", {-0.45f + 0.3f * i, -0.05f});
            MiniGameSceneKit::Rectangle(twig, {0.5f, 0.05f}, engine::Color::FromBytes(96, 62, 30), 15);
        }
        auto& look = root.AddComponent<NestLook>();
        look.animator = &animator;
        look.bowl = &bowl;
        look.bowlColour = twigs;
        look.picture = &picture;
        for (int i = 0; i < config->startingLives; ++i) {
            // Spreads the eggs evenly from -0.5 to 0.5: five lives give -0.5, -0.25, 0, 0.25 and
            // 0.5. The lower limit of 1 avoids a division by zero with a single life, whose egg
            // then lies at -0.5.
            const float x = -0.5f + static_cast<float>(i) * (1.0f / std::max(1, config->startingLives - 1));
            engine::GameObject& egg = Child(bowlObject, "Egg", {x, 0.2f});
            egg.transform().SetLocalScale({0.8f, 1.0f, 1.0f});
            // Order 13 puts the egg behind the bowl. It reaches from 0.06 to 0.34 and the bowl's
            // rim is at 0.15, so its lower part is hidden and it seems to lie inside.
            MiniGameSceneKit::Circle(egg, 0.14f, engine::Color::FromBytes(240, 236, 220), 13);
            look.eggs.emplace_back(&egg);
        }
    }};
}

// Three kinds of junk: a tin can, an old tyre and a banana peel, heavy enough that the throw's
// impulse gives about 12 m/s.
std::vector<engine::Prefab> JunkTemplates() {
    // The physics all junk has in common. The tag and the NestAttacker component mark an object as
    // junk; each prefab copies this lambda, because the prefabs outlive the function.
    auto base = [](engine::GameObject& root, float radius) {
        root.SetTag(NestAttacker::kTag);
        auto& body = root.AddComponent<engine::Rigidbody2D>();
        // The mass sets the flight speed, as an impulse is divided by it. With the middle throw
        // speed of 10.8 and the factor of 5.4 that the thrower's tests expect, 58.3 / 5 gives
        // about 11.7 m/s. A change here changes every arc.
        body.SetMass(5.0f);
        // Without angular drag a piece keeps the spin of its throw for the whole flight.
        body.SetAngularDrag(0.0f);
        root.AddComponent<engine::CircleCollider2D>().SetRadius(radius);
        root.AddComponent<NestAttacker>();
    };
    // The radius handed to base is the hit area and is separate from the drawing: the can's 0.3 is
    // half its height, so the circle is a little wider than the picture.
    return {
        engine::Prefab{"Can", [base](engine::GameObject& root) {
            base(root, 0.3f);
            MiniGameSceneKit::Rectangle(root, {0.4f, 0.6f}, engine::Color::FromBytes(170, 178, 190), 15);
            engine::GameObject& label = Child(root, "Label", {0.0f, 0.0f});
            MiniGameSceneKit::Rectangle(label, {0.4f, 0.25f}, engine::Color::FromBytes(210, 50, 50), 16);
        }},
        engine::Prefab{"Tyre", [base](engine::GameObject& root) {
            base(root, 0.35f);
            MiniGameSceneKit::Circle(root, 0.35f, engine::Color::FromBytes(30, 30, 34), 15);
            engine::GameObject& hub = Child(root, "Hub", {0.0f, 0.0f});
            MiniGameSceneKit::Circle(hub, 0.14f, engine::Color::FromBytes(120, 124, 130), 16);
        }},
        engine::Prefab{"Peel", [base](engine::GameObject& root) {
            base(root, 0.3f);
            Polygon(root, {{-0.35f, 0.1f}, {-0.1f, -0.25f}, {0.1f, -0.25f}, {0.35f, 0.1f}, {0.0f, -0.05f}},
                    engine::Color::FromBytes(246, 214, 40), 15);
        }},
    };
}

// The raccoon peeking in: a grey face with its mask; its throw takes 0.6 s.
engine::Prefab RaccoonTemplate() {
    // The Throw state starts at once and does not loop, so one raccoon makes one throw. Its event
    // is placed at 0.55, shortly before the clip's end at 0.6, and is what tells RaccoonBehaviour
    // that the animation is complete. Without that event nothing would be thrown.
    return engine::Prefab{"Raccoon", [](engine::GameObject& root) {
        auto& animator = root.AddComponent<engine::Animator>();
        animator.SetController(engine::AnimatorController::Create(
            "Raccoon", {}, {{"Throw", 0.6f, 30.0f, false, {{RaccoonBehaviour::kAnimationDidComplete, 0.55f}}}},
            {{"Throw", "Throw"}}, {}, "Throw"));
        root.AddComponent<RaccoonBehaviour>();
        const engine::Color fur = engine::Color::FromBytes(128, 128, 136);
        // The layers run from the ears at 17 through head and mask to eyes and nose at 20. Junk is
        // drawn at 15 and 16, so a new piece comes out from behind the raccoon.
        for (float side : {-1.0f, 1.0f}) {
            engine::GameObject& ear = Child(root, "Ear", {0.6f * side, 0.72f});
            MiniGameSceneKit::Circle(ear, 0.3f, fur, 17);
        }
        MiniGameSceneKit::Circle(root, 0.9f, fur, 18);
        engine::GameObject& mask = Child(root, "Mask", {0.0f, 0.12f});
        MiniGameSceneKit::Rectangle(mask, {1.5f, 0.4f}, engine::Color::FromBytes(36, 36, 40), 19);
        for (float side : {-1.0f, 1.0f}) {
            engine::GameObject& eye = Child(mask, "Eye", {0.33f * side, 0.0f});
            MiniGameSceneKit::Circle(eye, 0.1f, engine::Color::FromBytes(250, 250, 250), 20);
        }
        engine::GameObject& nose = Child(root, "Nose", {0.0f, -0.33f});
        MiniGameSceneKit::Circle(nose, 0.12f, engine::Color::FromBytes(20, 20, 20), 20);
    }};
}

engine::Prefab NestBurstTemplate(int player) {
    return engine::Prefab{"NestBurst", [player](engine::GameObject& root) {
        Burst(root, engine::Color::FromBytes(170, 120, 70), 30, 4.0f, 0.22f);
        engine::GameObject& colour = Child(root, "Colour", {0.0f, 0.0f});
        Burst(colour, MiniGameSceneKit::PlayerColor(player), 12, 3.0f, 0.18f);
        // A particle can be born as late as 0.6 s and live up to 0.8 s, so the last is gone by 1.4
        // s. Longer bursts need a longer delay here, or they are cut off.
        engine::Destroy(&root, 1.5);
    }};
}

// The throw's whoosh, where the raccoon stands.
class ThrowSound : public engine::Feedback {
public:
    // The clip is made once with the feedback and reused for each throw.
    std::shared_ptr<engine::AudioClip> sound = SynthTones::Tick();

protected:
    void CustomPlayFeedback(const glm::vec3& position, float intensity) override {
        // Only x and y come from the feedback's position; the depth is fixed. The volume scales
        // with the intensity and is 0.6 at an intensity of 1.
        engine::AudioSource::PlayClipAtPoint(sound, {position.x, position.y, -10.0f}, 0.6f * intensity);
    }
};

}  // namespace

std::string VadoZedoScene::RecordingPath() {
    return Common::MiniGameSceneKit::BundledRecordingPath("two-players-ducking-junk.json");
}

void VadoZedoScene::Register(VadoZedoSceneSettings settings) {
    Common::MiniGameSceneKit::Register(kSceneName, &Build, std::move(settings));
}

// Lets the caller choose the detection input alone; Register is the way to set a seed or leave out
// the setup screen.
void RegisterVadoZedoScene(Lumo::DetectionInputOptions input) {
    Common::MiniGameSceneKit::RegisterOnInput(VadoZedoScene::kSceneName, &VadoZedoScene::Build, std::move(input));
}

void VadoZedoScene::Build(engine::Scene& scene, const VadoZedoSceneSettings& settings) {
    using namespace Fizzmoor::Common;
    // Seeding comes first so that nothing in the build can draw from the generator before it.
    // Without a seed the generator is left as it is, and runs differ.
    if (settings.randomSeed) engine::Random::InitState(*settings.randomSeed);

    MiniGameSceneOptions options;
    options.gameId = GameId::VadoZedo;
    options.logName = "VadoZedo";
    options.input = settings.input;
    options.bundledRecording = RecordingPath();
    options.withSetupScreen = settings.withSetupScreen;
    options.shortRule = LocalizedStringKey::MINIGAME_SHORT_RULE_JUNK_JUKE;
    const MiniGameScene kit = MiniGameSceneKit::Build(scene, options);

    // Writable only here: the nest templates and the rule take it as a pointer to const. It is
    // shared, not copied per player, so a change to it reaches both sides.
    auto config = std::make_shared<VadoZedoGameConfig>();
    // A throw every 3 s at the start, every 1.8 s towards the end.
    config->spawnRateCurve.keys = {{0.0f, 3.0f}, {1.0f, 1.8f}};
    config->attackerTemplates = JunkTemplates();
    // Throws that all pass at about head height (7.7 to 8.7 over a player's home), so ducking
    // gets under them.
    config->initialVelocityRandomRange = 1.5f;
    config->nestHitSound = SynthTones::Hit();
    config->nestDestroyedSound = SynthTones::Break();
    // One burst per player, in player order, because each carries that player's colour.
    config->nestDestroyedAnimationTemplates = {NestBurstTemplate(0), NestBurstTemplate(1)};

    // Boundaries all round, outside the picture: junk that misses is removed there.
    engine::GameObject& arena = scene.CreateGameObject("Arena");
    Common::MiniGameSceneKit::StaticBox(scene, arena, "Bottom", {0.0f, -1.0f}, {34.0f, 0.5f}).AddComponent<BoundaryDestructive>();
    Common::MiniGameSceneKit::StaticBox(scene, arena, "Top", {0.0f, 16.0f}, {34.0f, 0.5f}).AddComponent<BoundaryDestructive>();
    // The side walls are centred on y 7 and 18 high, so they run from -2 to 16 and meet the bottom
    // at -1 and the top at 16, leaving no gap at the corners.
    for (float side : {-1.0f, 1.0f}) {
        Common::MiniGameSceneKit::StaticBox(scene, arena, side < 0 ? "LeftEdge" : "RightEdge", {side * (kHalfWidth + 3.5f), 7.0f}, {0.5f, 18.0f})
            .AddComponent<BoundaryDestructive>();
    }

    engine::GameObject& ruleObject = scene.CreateGameObject("VadoZedoGameRule");
    // The component is added first and wired afterwards, so its fields are not yet usable at the
    // moment it is created.
    auto& rule = ruleObject.AddComponent<VadoZedoGameRule>();
    rule.gameCore = kit.core;
    rule.sessionController = kit.session;
    rule.config = config;
    rule.playerNestTemplates = {NestTemplate(0, config), NestTemplate(1, config)};
    rule.player1NoseNode = kit.followers[0]->GetPoseNodeObject(Key::Nose);
    rule.player2NoseNode = kit.followers[1]->GetPoseNodeObject(Key::Nose);

    // Each pass appends one thrower and one bar, so the index in both of the rule's lists is the
    // player's index.
    for (int player = 0; player < 2; ++player) {
        const float side = player == 0 ? -1.0f : 1.0f;
        engine::GameObject& throwerObject = scene.CreateGameObject(fmt::format("Thrower{}", player + 1), &arena);
        throwerObject.transform().SetPosition({side * kThrowerX, kThrowerY, 0.0f});
        auto& thrower = throwerObject.AddComponent<AttackerSpawnManager>();
        thrower.gameConfig = config;
        thrower.raccoonBehaviour = RaccoonTemplate();
        auto& throwSound = throwerObject.AddComponent<engine::FeedbackPlayer>();
        throwSound.AddFeedback<ThrowSound>();
        thrower.soundFeedback = &throwSound;
        // The apex lies 17 degrees above the line in towards the player; player one's thrower is the
        // mirror image of the other, its apex outside, as the throw's direction is mirrored for it.
        engine::GameObject& apex = scene.CreateGameObject("Apex", &throwerObject);
        // Set in world space, so the thrower's own offset is not added. Player two's apex is 4
        // units inwards of the raccoon. Player one's is 4 units outwards, an aim of (-4, 1.22)
        // that becomes (4, 1.22) when mirrored; the angle is atan(1.22 / 4), about 17 degrees.
        apex.transform().SetPosition({side * (AttackerSpawnManager::kRaccoonX + (player == 0 ? 4.0f : -4.0f)), kThrowerY + 1.22f, 0.0f});
        thrower.trajectoryApexTransform = &apex;
        rule.spawnManagers.emplace_back(&thrower);

        // A lives bar under the player's score.
        const bool left = player == 0;
        // The two bars are mirror images, anchored to the top corners with x offsets of 40 and
        // -40.
        auto& barRect = MiniGameSceneKit::UiElement(scene, *kit.hud, left ? "LeftLives" : "RightLives",
                                                    {left ? 0.0f : 1.0f, 1.0f}, {left ? 40.0f : -40.0f, -170.0f},
                                                    {300.0f, 22.0f});
        barRect.gameObject().AddComponent<engine::ui::Image>().SetColor({0.05f, 0.08f, 0.15f, 0.8f});
        // Smaller than the bar by 8 both ways and centred, which leaves a dark border of 4 on
        // every side.
        auto& fillRect = MiniGameSceneKit::UiElement(scene, barRect.gameObject(), "Fill", {0.5f, 0.5f}, {0.0f, 0.0f},
                                                     {292.0f, 14.0f});
        auto& fill = fillRect.gameObject().AddComponent<engine::ui::Image>();
        fill.SetColor(MiniGameSceneKit::PlayerColor(player).ToVec4());
        fill.SetType(engine::ui::Image::Type::Filled);
        fill.SetFillMethod(engine::ui::Image::FillMethod::Horizontal);
        // Opposite origins make the two bars empty as mirror images of each other.
        fill.SetFillOrigin(left ? 0 : 1);
        fill.SetFillAmount(1.0f);
        auto& bar = barRect.gameObject().AddComponent<HealthBarController>();
        bar.progressBar = &fill;
        rule.playerHealthBars.emplace_back(&bar);
    }
}

}  // namespace Fizzmoor::VadoZedo
