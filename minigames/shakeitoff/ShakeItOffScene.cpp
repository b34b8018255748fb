/*
 * Assembles the playable scene on top of the shared mini game kit and wires the rule to the kit's
 * core, session, followers and sound. Critters, their anchors and the spawners are described here
 * as prefabs, whose functions build the object when one is instantiated during play. One config
 * object is shared by the rule, the spawners and the critters, so all of them agree on which body
 * points are normal and which are hard. The same key lists decide which body points get a
 * collider.
 */
#include "minigames/shakeitoff/ShakeItOffScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics3d/Rigidbody.h"
#include "engine/physics3d/SphereCollider.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/storage/AppPaths.h"
#include "foundation/localisation/LocalizedStringKey.h"
#include "minigames/common/MiniGameSceneKit.h"
#include "minigames/common/SynthTones.h"
#include "minigames/shakeitoff/ShakeItOffGameRule.h"
#include "minigames/shakeitoff/StickyAttacker.h"
#include "minigames/shakeitoff/StickyAttackerPoseNodeFollower.h"
#include "minigames/shakeitoff/StickyAttackerSpawnManager.h"

#include <fmt/format.h>

#include <algorithm>

namespace Fizzmoor::ShakeItOff {
namespace {

using Fizzmoor::Common::CustomLabel;
using Fizzmoor::Common::MiniGameScene;
using Fizzmoor::Common::MiniGameSceneKit;
using Fizzmoor::Common::SynthTones;

// The position is relative to the parent, so parts built this way move with the critter.
engine::GameObject& Child(engine::Scene& scene, engine::GameObject& parent, const char* name, glm::vec2 at) {
    engine::GameObject& object = scene.CreateGameObject(name, &parent);
    object.transform().SetLocalPosition({at, 0.0f});
    return object;
}

// The body a stuck critter is jointed to, one for each landing. StickyAttacker::Attach looks up
// the follower on it and then the Rigidbody beside it, so both components must be present.
engine::Prefab Anchor() {
    return engine::Prefab{"CritterAnchor", [](engine::GameObject& root) {
        auto& body = root.AddComponent<engine::Rigidbody>();
        // Twenty times the critter's mass of 1, so a pull through the joint moves the critter far
        // more than the anchor.
        body.SetMass(20.0f);
        // Its place comes from the body point it follows, so it must not sink under gravity.
        body.SetUseGravity(false);
        body.SetFreezeRotation(true);
        auto& trigger = root.AddComponent<engine::SphereCollider>();
        trigger.SetRadius(0.05f);
        trigger.SetIsTrigger(true);
        root.AddComponent<StickyAttackerPoseNodeFollower>();
    }};
}

// A round critter with two big eyes, in a colour of its own; its eyes spin while it is shaken.
engine::Prefab Critter(int player, const std::shared_ptr<const ShakeItOffGameConfig>& config, engine::AudioSource* sound) {
    const engine::Color colour = player == 0 ? engine::Color::FromBytes(120, 220, 60) : engine::Color::FromBytes(255, 140, 40);
    // Held as a Ref and not as the raw pointer, because the prefab function runs later, during
    // play; the critter checks it before each sound.
    engine::Ref<engine::AudioSource> source(sound);
    return engine::Prefab{fmt::format("Critter{}", player + 1), [colour, config, source](engine::GameObject& root) {
        engine::Scene& scene = *root.scene();
        // StickyAttacker reads its velocity for the shake samples and sets it for the fling.
        auto& body = root.AddComponent<engine::Rigidbody>();
        body.SetMass(1.0f);
        body.SetDrag(0.2f);
        body.SetFreezeRotation(true);
        auto& trigger = root.AddComponent<engine::SphereCollider>();
        trigger.SetRadius(ShakeItOffScene::kCritterRadius);
        trigger.SetIsTrigger(true);
        auto& critter = root.AddComponent<StickyAttacker>();
        critter.gameConfig = config;
        // Only the recipe is stored here; the anchor object itself is made when the critter lands.
        critter.nodeFollowingBehaviour = Anchor();
        critter.jointCreatedAudioClip = SynthTones::Hit();
        critter.jointBrokenAudioClip = SynthTones::Break();
        critter.sfxAudioSource = source;
        MiniGameSceneKit::Circle(root, ShakeItOffScene::kCritterRadius, colour, 14).segments = 20;
        for (float side : {-1.0f, 1.0f}) {
            // Eye centres are 0.3 apart with a radius of 0.13, which leaves a gap of 0.04 between
            // them and keeps both inside the 0.4 body.
            engine::GameObject& eye = Child(scene, root, side < 0 ? "LeftEye" : "RightEye", {side * 0.15f, 0.1f});
            MiniGameSceneKit::Circle(eye, 0.13f, engine::Color::White(), 15);
            // A child of the eye, set a little low: its lowest edge is 0.03 + 0.06 = 0.09 from the
            // eye's centre, still within the white.
            MiniGameSceneKit::Circle(Child(scene, eye, "Pupil", {0.0f, -0.03f}), 0.06f, engine::Color::FromBytes(20, 20, 30), 16);
        }
        auto& mouth = Child(scene, root, "Mouth", {0.0f, -0.15f});
        MiniGameSceneKit::Rectangle(mouth, {0.22f, 0.05f}, engine::Color::FromBytes(60, 30, 30), 15);
        engine::GameObject& shaking = Child(scene, root, "Shaking", {0.0f, 0.0f});
        // The radius is 0.52, so the ring shows 0.12 beyond the body's edge.
        auto& ring = MiniGameSceneKit::Circle(shaking, ShakeItOffScene::kCritterRadius + 0.12f, engine::Color(1.0f, 1.0f, 1.0f, 0.45f), 13);
        ring.segments = 20;
        // Hidden until StickyAttacker::SetShaking switches it on. No eyes animator is assigned
        // here, so this ring is the visible sign of shaking.
        shaking.SetActive(false);
        critter.shakingLook = &shaking;
    }};
}

}  // namespace

std::string ShakeItOffScene::ShakeRecordingPath() {
    return Common::MiniGameSceneKit::BundledRecordingPath("two-players-shaking.json");
}

void ShakeItOffScene::Register(ShakeItOffSceneSettings settings) {
    Common::MiniGameSceneKit::Register(kSceneName, &Build, std::move(settings));
}

void ShakeItOffScene::Build(engine::Scene& scene, const ShakeItOffSceneSettings& settings) {
    Fizzmoor::Common::MiniGameSceneOptions options;
    options.gameId = Fizzmoor::Common::GameId::ShakeItOff;
    options.logName = "ShakeItOff";
    options.input = settings.input;
    options.bundledRecording = ShakeRecordingPath();
    options.withSetupScreen = settings.withSetupScreen;
    options.shortRule = LocalizedStringKey::MINIGAME_SHORT_RULE_SHAKE_IT_OFF;
    const MiniGameScene kit = MiniGameSceneKit::Build(scene, options);

    auto config = std::make_shared<ShakeItOffGameConfig>();
    // The body points critters may take get a small 3D collider each: solid, since the world pairs a
    // trigger (the critter's) with solid colliders only; nothing solid meets them.
    std::vector<CustomLabel::Key> keys = config->normalNodeKeys;
    // Both lists are also what the rule hands to the spawners, so a key in either needs a collider
    // for a critter to land on. The defaults share no key, which gives 12 points per player.
    keys.insert(keys.end(), config->hardNodeKeys.begin(), config->hardNodeKeys.end());
    for (Fizzmoor::Common::PoseFollower* follower : kit.followers) {
        for (CustomLabel::Key key : keys) {
            engine::GameObject* node = follower->GetPoseNodeObject(key);
            // A follower may have no object for a key; that point then gets no collider.
            if (!node) continue;
            // With a radius of 0.3 here and 0.4 on the critter, unscaled spheres begin to overlap
            // at a distance of 0.7.
            node->AddComponent<engine::SphereCollider>().SetRadius(kBodyPointRadius);
        }
    }

    engine::GameObject& ruleObject = scene.CreateGameObject("ShakeItOffGameRule");
    auto& rule = ruleObject.AddComponent<ShakeItOffGameRule>();
    // The fields are filled right after the component is added, since OnStarted reads the config,
    // the core and the session.
    rule.config = config;
    rule.gameCore = kit.core;
    rule.sessionController = kit.session;
    // The order matters: the rule spawns for player1 with index 0 and for player2 with index 1.
    rule.player1 = kit.followers[0];
    rule.player2 = kit.followers[1];
    engine::AudioSource* sound = kit.audio->soundEffect.get();
    rule.attackerPlayer1Templates = {Critter(0, config, sound)};
    rule.attackerPlayer2Templates = {Critter(1, config, sound)};
    // The rule looks for this component on each instance and gives up on that player's spawner
    // without it.
    rule.spawnManagerTemplate = engine::Prefab{"CritterSpawner", [config](engine::GameObject& root) {
        root.AddComponent<StickyAttackerSpawnManager>().config = config;
    }};
}

}  // namespace Fizzmoor::ShakeItOff
