/*
 * Assembles the whole playable scene in code: plank, mirrored nail rows, goggles, hammers and the
 * rule that runs the game. Build first lets the shared kit set up core, session, audio and pose
 * followers, then hangs the game's own objects on what the kit returns. One config object is
 * shared by the rule, the rows, the nails and the hammers. Rows, goggles and hammer sets are
 * appended in player order, so position 0 in each of the rule's lists is player one. The shapes
 * built here overlap by their order number, from nail shafts at 2 up to hammer faces at 12.
 */
#include "minigames/zezovizo/NailedItScene.h"

#include "buildingblocks/costumes/CostumeArt.h"
#include "buildingblocks/costumes/CostumeComponent.h"
#include "buildingblocks/followers/PoseFollower.h"
#include "buildingblocks/kit/AudioSourceManager.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/storage/AppPaths.h"
#include "foundation/localisation/LocalizedStringKey.h"
#include "gameruntime/definitions/CustomLabel.h"
#include "minigames/common/MiniGameSceneKit.h"
#include "minigames/common/SynthTones.h"
#include "minigames/zezovizo/NailBehaviour.h"
#include "minigames/zezovizo/NailHitLook.h"
#include "minigames/zezovizo/NailedItGameRule.h"
#include "minigames/zezovizo/NailsContainer.h"
#include "minigames/zezovizo/PlayerHammers.h"

#include <fmt/format.h>

namespace Fizzmoor::NailedIt {
namespace {

using Fizzmoor::Common::CustomLabel;
using Fizzmoor::Common::MiniGameScene;
using Fizzmoor::Common::MiniGameSceneKit;
using Fizzmoor::Common::SynthTones;
using Key = CustomLabel::Key;

const engine::Color kSteel = engine::Color::FromBytes(150, 158, 170);
const engine::Color kSteelDark = engine::Color::FromBytes(70, 76, 88);
const engine::Color kWood = engine::Color::FromBytes(150, 98, 52);
const engine::Color kWoodDark = engine::Color::FromBytes(104, 64, 30);

// A burst of dots: sparks of a hit, a gold shower of a nail driven home, dust of one pushed out.
engine::ParticleSystem& Burst(engine::GameObject& object, int count, float speed, float size, engine::Color colour) {
    // Speed and size each range from half the given value up to the value itself: a speed of 4
    // gives dots between 2 and 4. Order 9 puts a burst in front of the nails (up to 8) and behind
    // the hammers (from 10). It stays still until some code plays it.
    return MiniGameSceneKit::AddParticleBurst(object, {.color = colour,
                                                       .count = count,
                                                       .speed = {0.5f * speed, speed},
                                                       .size = {0.5f * size, size},
                                                       .gravity = 0.5f,
                                                       .radius = 0.2f,
                                                       .duration = 0.5f,
                                                       .order = 9,
                                                       .playOnAwake = false});
}

engine::GameObject& Child(engine::Scene& scene, engine::GameObject& parent, const char* name, glm::vec2 at) {
    engine::GameObject& object = scene.CreateGameObject(name, &parent);
    object.transform().SetLocalPosition({at, 0.0f});
    return object;
}

// A nail whose origin is the top of its head: head, shaft and point; the collider is the head.
NailBehaviour& Nail(engine::Scene& scene, engine::GameObject& row, int player, int index,
                    const std::shared_ptr<const NailedItGameConfig>& config) {
    // Nail 0 of player one stands at -6.4 and nail 0 of player two at 6.4, so equal indices face
    // each other across the middle. The index must stay below 3, the length of kNailX.
    const float x = player == 0 ? NailedItScene::kNailX[index] : -NailedItScene::kNailX[index];
    // This is the highest place of the head: the plank's top plus the full travel.
    // NailsContainer::SetupNails later lowers the nail by half the travel, and driving it home
    // brings the origin down to about kPlankTop.
    const float top = NailedItScene::kPlankTop + (config->maxYOffset - config->minYOffset);
    engine::GameObject& object = scene.CreateGameObject(fmt::format("P{}Nail{}", player + 1, index), &row);
    object.transform().SetPosition({x, top, 0.0f});
    auto& collider = object.AddComponent<engine::BoxCollider2D>();
    collider.SetIsTrigger(true);
    collider.SetSize({1.0f, 0.6f});
    collider.SetOffset({0.0f, -0.3f});
    auto& nail = object.AddComponent<NailBehaviour>();
    nail.config = config;

    // The picture is a child of its own so that it can be hidden or jolted without moving the
    // collider or the nail's real position.
    engine::GameObject& image = Child(scene, object, "Image", {0.0f, 0.0f});
    // The shaft reaches the plank's bottom edge when the nail is driven home; the plank hides
    // what is driven in, the head always shows.
    MiniGameSceneKit::Rectangle(Child(scene, image, "Shaft", {0.0f, -2.14f}), {0.18f, 4.0f}, kSteel, 2);
    // The head is centred 0.14 down and is 0.28 high, so its top edge meets the nail's origin. The
    // shine is a child of the head and is squashed along with it.
    engine::GameObject& head = Child(scene, image, "Head", {0.0f, -0.14f});
    auto& headShape = MiniGameSceneKit::Rectangle(head, {0.95f, 0.28f}, kSteelDark, 7);
    MiniGameSceneKit::Rectangle(Child(scene, head, "Shine", {-0.12f, 0.06f}), {0.5f, 0.07f}, kSteel, 8);
    image.SetActive(false);  // shown when play switches the nails on
    nail.image = &image;
    // Every counted hit plays the nail's "hit" animation.
    auto& animator = object.AddComponent<engine::Animator>();
    animator.SetController(NailHitLook::Controller());
    auto& look = object.AddComponent<NailHitLook>();
    look.animator = &animator;
    look.picture = &image;
    look.head = &head;
    look.headShape = &headShape;
    // Has to match the colour the head was built with, since the flash fades back to it.
    look.headColour = kSteelDark;
    look.flashColour = MiniGameSceneKit::PlayerColor(player);
    nail.animators.emplace_back(&animator);
    nail.hitEffect = &Burst(Child(scene, object, "HitEffect", {0.0f, 0.0f}), 10, 4.0f, 0.12f, {1.0f, 0.9f, 0.5f, 1.0f});
    nail.hammeredEffect =
        &Burst(Child(scene, object, "HammeredEffect", {0.0f, 0.0f}), 30, 6.0f, 0.22f, {1.0f, 0.82f, 0.2f, 1.0f});
    nail.grownTooHighEffect =
        &Burst(Child(scene, object, "GrownTooHighEffect", {0.0f, 0.0f}), 16, 2.5f, 0.2f, {0.7f, 0.6f, 0.5f, 0.9f});
    return nail;
}

// Draws around the centre of the hit circle. At scale 1 the head is 0.9 wide, exactly twice
// kHammerRadius, so picture and collider agree in width. The merged hammer's scale is 0.8 / 0.45,
// about 1.78, which makes its head 1.6 wide, again twice its radius.
void HammerPicture(engine::Scene& scene, engine::GameObject& image, int player, float scale) {
    const engine::Color colour = MiniGameSceneKit::PlayerColor(player);
    MiniGameSceneKit::Rectangle(Child(scene, image, "Handle", {0.0f, 0.35f * scale}), {0.16f * scale, 0.9f * scale},
                                kWoodDark, 10);
    MiniGameSceneKit::Rectangle(Child(scene, image, "Head", {0.0f, 0.0f}), {0.9f * scale, 0.42f * scale}, colour, 11);
    MiniGameSceneKit::Rectangle(Child(scene, image, "Face", {0.0f, -0.17f * scale}), {0.9f * scale, 0.08f * scale},
                                kSteelDark, 12);
}

// Builds the parts both hammer types share and returns the typed component, so that the caller can
// fill in what differs. THammer needs an inputNode and an image member.
template <class THammer>
THammer& Hammer(engine::Scene& scene, engine::GameObject& parent, int player, const std::string& name,
                const std::string& tag, float radius, engine::GameObject& hand) {
    engine::GameObject& object = scene.CreateGameObject(name, &parent);
    // The tag carries meaning: SingleHammerBehaviour takes another object with its own tag for the
    // player's second hand.
    object.SetTag(tag);
    object.transform().SetPosition({player == 0 ? -4.0f : 4.0f, 8.0f, 0.0f});
    auto& body = object.AddComponent<engine::Rigidbody2D>();
    body.SetBodyType(engine::RigidbodyType2D::Kinematic);
    auto& collider = object.AddComponent<engine::CircleCollider2D>();
    collider.SetRadius(radius);
    collider.SetIsTrigger(true);
    object.AddComponent<CustomLabel>().AddLabel(player == 0 ? Key::Player1 : Key::Player2);
    auto& hammer = object.AddComponent<THammer>();
    hammer.inputNode = &hand;
    engine::GameObject& image = scene.CreateGameObject("Image", &object);
    HammerPicture(scene, image, player, radius / NailedItScene::kHammerRadius);
    hammer.image = &image;
    return hammer;
}

}  // namespace

std::string NailedItScene::HammerRecordingPath() {
    return Common::MiniGameSceneKit::BundledRecordingPath("two-players-hammering.json");
}

void NailedItScene::Register(NailedItSceneSettings settings) {
    Common::MiniGameSceneKit::Register(kSceneName, &Build, std::move(settings));
}

void NailedItScene::Build(engine::Scene& scene, const NailedItSceneSettings& settings) {
    Fizzmoor::Common::MiniGameSceneOptions options;
    options.gameId = Fizzmoor::Common::GameId::NailedIt;
    options.logName = "NailedIt";
    options.input = settings.input;
    options.bundledRecording = HammerRecordingPath();
    options.withSetupScreen = settings.withSetupScreen;
    options.shortRule = LocalizedStringKey::MINIGAME_SHORT_RULE_NAILED_IT;
    const MiniGameScene kit = MiniGameSceneKit::Build(scene, options);

    // Everything below shares this one object, so a value changed here reaches rows, nails and
    // hammers alike. Fields left alone keep their defaults.
    auto config = std::make_shared<NailedItGameConfig>();
    config->enableMergeHammers = true;
    config->nailHitSfx = SynthTones::Hit();
    config->nailFullyHammeredSfx = SynthTones::Break();
    config->hammerMergeSfx = SynthTones::Tick();
    config->hammerUnmergeSfx = SynthTones::Tick();

    // The plank, shown when play switches the nails on; it hides the nails' driven-in shafts.
    engine::GameObject& plank = scene.CreateGameObject("WoodPlank");
    // Centred at half its height, the plank covers y from 0 to kPlankTop.
    plank.transform().SetPosition({0.0f, kPlankTop * 0.5f, 0.0f});
    MiniGameSceneKit::Rectangle(plank, {MiniGameSceneKit::kWorldWidth, kPlankTop}, kWood, 5);
    MiniGameSceneKit::Rectangle(Child(scene, plank, "Edge", {0.0f, kPlankTop * 0.5f - 0.05f}),
                                {MiniGameSceneKit::kWorldWidth, 0.1f}, engine::Color::FromBytes(196, 142, 84), 6);
    MiniGameSceneKit::Rectangle(Child(scene, plank, "Middle", {0.0f, 0.0f}), {0.12f, kPlankTop}, kWoodDark, 6);
    for (int player = 0; player < 2; ++player) {
        // A band in the player's colour along their half of the plank.
        const float centre = player == 0 ? -MiniGameSceneKit::kWorldWidth * 0.25f : MiniGameSceneKit::kWorldWidth * 0.25f;
        // Each band is 0.4 shorter than half the world, which leaves 0.2 free at either end, and
        // its centre lies 0.6 below the plank's top.
        MiniGameSceneKit::Rectangle(Child(scene, plank, player == 0 ? "P1Band" : "P2Band", {centre, kPlankTop * 0.5f - 0.6f}),
                                    {MiniGameSceneKit::kWorldWidth * 0.5f - 0.4f, 0.2f},
                                    MiniGameSceneKit::PlayerColor(player).WithAlpha(0.85f), 6);
    }
    plank.SetActive(false);

    engine::GameObject& ruleObject = scene.CreateGameObject("NailedItGameRule");
    auto& rule = ruleObject.AddComponent<NailedItGameRule>();
    rule.config = config;
    rule.gameCore = kit.core;
    rule.sessionController = kit.session;
    rule.woodPlank = &plank;
    // Each player wears safety goggles in their colour while play lasts.
    for (int player = 0; player < 2; ++player) {
        auto& goggles = Fizzmoor::Common::CostumeArt::Build(nullptr, Fizzmoor::Common::CostumeComponent::Part::Goggles,
                                                           player == 0 ? Fizzmoor::Common::Agent::PlayerOne : Fizzmoor::Common::Agent::PlayerTwo);
        rule.playerCostumes.emplace_back(&goggles);
    }
    for (int player = 0; player < 2; ++player) {
        engine::GameObject& row = scene.CreateGameObject(fmt::format("P{}Nails", player + 1));
        auto& container = row.AddComponent<NailsContainer>();
        container.config = config;
        // Must equal the row's place in rule.playerNails, since this index travels in the row's
        // events.
        container.playerIndex = player;
        // The limit of 3 guards kNailX: a config that asks for more nails still gets three, and
        // one that asks for fewer gets fewer.
        for (int i = 0; i < config->numberOfNails && i < 3; ++i) container.nails.emplace_back(&Nail(scene, row, player, i, config));
        rule.playerNails.emplace_back(&container);

        Fizzmoor::Common::PoseFollower& follower = *kit.followers[static_cast<size_t>(player)];
        engine::GameObject* left = follower.GetPoseNodeObject(Key::LeftHand);
        engine::GameObject* right = follower.GetPoseNodeObject(Key::RightHand);
        engine::GameObject& set = scene.CreateGameObject(fmt::format("P{}Hammers", player + 1));
        auto& hammers = set.AddComponent<PlayerHammers>();
        hammers.config = config;
        hammers.audioSource = kit.audio->soundEffect.get();
        // Both one-hand hammers of a player get the same tag, such as P1Hands, so each can
        // recognise the other.
        const std::string tag = fmt::format("P{}Hands", player + 1);
        // Without both hand nodes a player gets no hammers, but the empty set is still added to
        // the rule below, so the lists keep matching player numbers.
        if (left && right) {
            for (engine::GameObject* hand : {left, right}) {
                auto& single = Hammer<SingleHammerBehaviour>(scene, set, player,
                                                             fmt::format("P{}{}Hammer", player + 1, hand == left ? "Left" : "Right"),
                                                             tag, kHammerRadius, *hand);
                single.config = config;
                // PlayerHammers::OnCreated subscribes to the hammers it finds in this list, so
                // they have to be in it before that runs.
                hammers.hammers.emplace_back(&single);
            }
            // The longer tag keeps the small hammers, which compare whole tags, from taking the
            // big one for the other hand. The big hammer follows the left hand and, through
            // secondInputNode, the right.
            auto& merged = Hammer<MergedHammerBehaviour>(scene, set, player, fmt::format("P{}BigHammer", player + 1),
                                                         tag + "Merged", kMergedHammerRadius, *left);
            merged.secondInputNode = right;
            engine::GameObject& appear = Child(scene, merged.gameObject(), "Appear", {0.0f, 0.0f});
            merged.appearParticleSystem = &Burst(appear, 24, 4.0f, 0.2f, MiniGameSceneKit::PlayerColor(player));
            engine::GameObject& disappear = Child(scene, merged.gameObject(), "Disappear", {0.0f, 0.0f});
            merged.disappearParticleSystem = &Burst(disappear, 12, 2.0f, 0.15f, {1.0f, 1.0f, 1.0f, 0.8f});
            hammers.mergedHammer = &merged;
        }
        rule.playerHammers.emplace_back(&hammers);
    }
}

}  // namespace Fizzmoor::NailedIt
