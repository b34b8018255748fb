/*
 * Builds the cube-slicing scene and holds the components that run it. While the rule reports play,
 * a CubeTosser per player throws up cubes carrying that player's tag; the blades chase the wrists,
 * and the slicing components split what they pass through. CutCounter then finds the halves by
 * their name endings, awards the point through the shared rule, and retags them so they count
 * once. Tags, name endings and collision layers are the links between these parts, so a change to
 * one of them has to be made on both sides.
 */
#include "minigames/killthecube/KillTheCubeScene.h"

#include "buildingblocks/followers/PoseFollower.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/time/Time.h"
#include "minigames/common/BodyPointChaser.h"
#include "minigames/common/MiniGameSceneKit.h"
#include "minigames/common/SynthTones.h"
#include "minigames/common/TwoPlayerPointsRule.h"
#include "minigames/slicing/Sliceable.h"
#include "minigames/slicing/SlicingWeapon.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace Fizzmoor::KillTheCube {
namespace {

using Fizzmoor::Common::CustomLabel;
using Fizzmoor::Common::MiniGameSceneKit;
using Fizzmoor::Common::TwoPlayerPointsRule;

// Marks halves that CutCounter has already dealt with.
constexpr const char* kPieceTag = "Piece";
constexpr float kCubeSize = 1.1f;
// Seconds a half stays in the scene after it was counted.
constexpr double kPieceLife = 2.0;

// Serves as both name and tag of a cube; CutCounter reads the owner back from the tag.
std::string CubeTag(int player) { return player == 0 ? "Cube1" : "Cube2"; }

bool EndsWith(const std::string& text, const std::string& end) {
    // The length test comes first because the sizes are unsigned: for a text shorter than the
    // ending the subtraction would wrap round to a huge offset.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

engine::Prefab Sparks(engine::Color colour) {
    return MiniGameSceneKit::ParticleBurstPrefab("Sparks", {.color = colour,
                                                            .count = 14,
                                                            .lifetime = {0.2f, 0.45f},
                                                            .speed = {2.0f, 5.0f},
                                                            .size = {0.06f, 0.14f},
                                                            .gravity = 0.4f});
}

// A tossed cube that falls back out of the picture uncut is lost.
class CubeLife : public engine::Component {
public:
    void OnFrame() override {
        // Cubes start at -0.6, so this limit has to stay below that, or they would vanish before
        // they rise.
        if (transform().position().y < -1.5f) engine::Destroy(&gameObject());
    }
};

// Tosses one player's cubes while playing, from below the picture up in front of the player.
class CubeTosser : public engine::Component {
public:
    int player = 0;
    engine::Ref<TwoPlayerPointsRule> rule;
    engine::Ref<engine::GameObject> cubes;  // their container
    std::shared_ptr<engine::Mesh> mesh = std::make_shared<engine::Mesh>(engine::Mesh::Quad());
    // A square of 100 * 1.1 = 110 a side with its pivot in the middle, shared by this tosser's
    // cubes like the mesh.
    std::shared_ptr<engine::Sprite> sprite =
        engine::Sprite::Create(nullptr, {0.0f, 0.0f, 100.0f * kCubeSize, 100.0f * kCubeSize}, {0.5f, 0.5f});

    void OnFrame() override {
        const TwoPlayerPointsRule* r = rule.get();
        engine::GameObject* container = cubes.get();
        if (!r || !r->isPlaying() || !container) return;
        // Reached during play only, so the wait stands still in the other states.
        wait_ -= engine::Time::deltaTime();
        if (wait_ > 0.0f) return;
        // Starts afresh instead of adding to the remainder, so two tosses are 0.9 s apart plus
        // whatever the last frame overshot.
        wait_ = KillTheCubeScene::kTossSeconds;
        Toss(*container);
    }

private:
    void Toss(engine::GameObject& container) {
        const float side = player == 0 ? -1.0f : 1.0f;
        // Player 0 gets x from -5.0 to -2.6 and player 1 the mirrored range, which keeps the cubes
        // on their owner's half.
        const float x = side * engine::Random::Range(2.6f, 5.0f);
        engine::GameObject& cube = container.scene()->CreateGameObject(CubeTag(player), &container);
        // Kept inactive while it is put together, so it enters play with its tag, layer, body and
        // collider all in place.
        cube.SetActive(false);
        cube.SetTag(CubeTag(player));
        cube.SetLayer(KillTheCubeScene::kCubeLayer);
        cube.transform().SetPosition({x, -0.6f, 0.0f});
        cube.transform().SetLocalScale({kCubeSize, kCubeSize, 1.0f});
        auto& look = cube.AddComponent<engine::MeshRenderer>();
        look.mesh = mesh;
        look.color = MiniGameSceneKit::PlayerColor(player);
        // Without the depth test the sorting order decides: cubes at 12 lie under the blades at 18
        // and 19.
        look.depthTest = false;
        look.sortingOrder = 12;
        auto& cut = cube.AddComponent<Slicing::Sliceable>();
        cut.SetUseGravity(true);
        cut.SetSprite(sprite);
        auto& body = cube.AddComponent<engine::Rigidbody2D>();
        body.SetGravityScale(0.55f);
        // Gravity of 9.81 * 0.55 is about 5.4, so 7.2 upwards climbs 4.8 and 8.4 climbs 6.5. From
        // -0.6 the cubes turn round at a height between about 4.2 and 5.9.
        body.SetVelocity({engine::Random::Range(-1.0f, 1.0f), engine::Random::Range(7.2f, 8.4f)});
        body.SetAngularVelocity(engine::Random::Range(-90.0f, 90.0f));
        // The size is in local units: scaled by 1.1 the box matches the drawn square.
        cube.AddComponent<engine::BoxCollider2D>().SetSize({1.0f, 1.0f});
        cube.AddComponent<CubeLife>();
        cube.SetActive(true);
    }

    // The first cube comes half a second into play.
    float wait_ = 0.5f;
};

// Counts the cuts: each cube cut in two leaves a "_positive" and a "_negative" piece (tagged like
// the cube); the pair scores 1 for the cube's owner, the pieces fall away and go.
class CutCounter : public engine::Component {
public:
    engine::Ref<TwoPlayerPointsRule> rule;
    std::shared_ptr<engine::AudioClip> slice = Common::SynthTones::Break();

    void OnFrame() override {
        struct Pair {
            engine::GameObject* positive = nullptr;
            engine::GameObject* negative = nullptr;
        };
        // Halves are matched by their name without the ending, and the map is rebuilt each frame
        // from those not yet counted.
        std::map<std::string, Pair> fresh;
        for (Slicing::Sliceable* piece : engine::FindObjectsOfType<Slicing::Sliceable>()) {
            engine::GameObject& object = piece->gameObject();
            // A counted half lives on for two seconds; without this it would score again in each
            // of those frames.
            if (object.CompareTag(kPieceTag)) continue;
            const std::string& name = object.name();
            if (EndsWith(name, "_positive")) {
                // Both endings are 9 characters long, so "Cube1_positive" and "Cube1_negative"
                // meet under "Cube1".
                fresh[name.substr(0, name.size() - 9)].positive = &object;
            } else if (EndsWith(name, "_negative")) {
                fresh[name.substr(0, name.size() - 9)].negative = &object;
            }
        }
        for (auto& [base, pair] : fresh) {
            // Never null: an entry comes into being when one of its halves is stored.
            engine::GameObject* any = pair.positive ? pair.positive : pair.negative;
            // A half with neither cube tag gives -1: it earns nothing but is still cleared away
            // below.
            const int player = any->CompareTag(CubeTag(0)) ? 0 : any->CompareTag(CubeTag(1)) ? 1 : -1;
            if (pair.positive && pair.negative && player >= 0) {
                const glm::vec3 at = 0.5f * (pair.positive->transform().position() + pair.negative->transform().position());
                if (TwoPlayerPointsRule* r = rule.get()) r->Award(player, 1, at);
                engine::Instantiate(Sparks(engine::Color::FromBytes(255, 250, 210)), *gameObject().scene(), at);
                engine::AudioSource::PlayClipAtPoint(slice, {at.x, 1.0f, -10.0f}, 0.6f);
            }
            // Runs for a lone half too, which goes the same way without a score.
            for (engine::GameObject* piece : {pair.positive, pair.negative}) {
                if (!piece) continue;
                piece->SetTag(kPieceTag);
                // The blades ignore this layer, so a half can't be cut again, and it passes
                // through cubes and other halves.
                piece->SetLayer(KillTheCubeScene::kPieceLayer);
                engine::Destroy(piece, kPieceLife);
            }
        }
    }
};

// A blade on one hand: a small trigger circle chasing the wrist, which cuts the cubes it passes
// through (its own player's only: the other player's cubes are on the other half).
void MakeBlade(engine::Scene& scene, engine::GameObject& parent, int player, Common::PoseFollower& follower,
               CustomLabel::Key wrist) {
    engine::GameObject& blade = scene.CreateGameObject(player == 0 ? "Blade1" : "Blade2", &parent);
    blade.SetLayer(KillTheCubeScene::kBladeLayer);
    blade.transform().SetPosition({player == 0 ? -4.0f : 4.0f, 5.0f, 0.0f});
    auto& body = blade.AddComponent<engine::Rigidbody2D>();
    // Kinematic, so the chaser moves the blade and neither gravity nor the cubes do.
    body.SetBodyType(engine::RigidbodyType2D::Kinematic);
    auto& edge = blade.AddComponent<engine::CircleCollider2D>();
    edge.SetRadius(0.25f);
    // A trigger reports the cube it passes through without pushing it aside.
    edge.SetIsTrigger(true);
    blade.AddComponent<Slicing::SlicingWeapon>()._forceAppliedToCut = 3.0f;
    auto& chaser = blade.AddComponent<Common::BodyPointChaser>();
    chaser.body = &body;
    // Follows the object the pose follower keeps for this wrist, so the blade needs no access to
    // the tracking data.
    chaser.points = {follower.GetPoseNodeObject(wrist)};
    chaser.maxSpeed = 40.0f;
    MiniGameSceneKit::Circle(blade, 0.28f, engine::Color::FromBytes(235, 240, 250), 18);
    // The player's colour is a smaller disc one order higher, which leaves a pale rim 0.28 - 0.16
    // = 0.12 wide.
    auto& edgeLook = MiniGameSceneKit::Circle(scene.CreateGameObject("Edge", &blade), 0.16f, MiniGameSceneKit::PlayerColor(player), 19);
    (void)edgeLook;
}

}  // namespace

std::string KillTheCubeScene::RecordingPath() {
    return Common::MiniGameSceneKit::BundledRecordingPath("two-players-chopping-logs.json");
}

void KillTheCubeScene::Register(KillTheCubeSceneSettings settings) {
    Common::MiniGameSceneKit::Register(kSceneName, &KillTheCubeScene::Build, std::move(settings));
}

void RegisterKillTheCubeScene(Lumo::DetectionInputOptions input) {
    Common::MiniGameSceneKit::RegisterOnInput<KillTheCubeSceneSettings>(KillTheCubeScene::kSceneName, &KillTheCubeScene::Build,
                                                                       std::move(input));
}

void KillTheCubeScene::Build(engine::Scene& scene, const KillTheCubeSceneSettings& settings) {
    using namespace Fizzmoor::Common;
    // Comes before anything here draws a random number, so a given seed covers the tosses from the
    // first cube on.
    if (settings.randomSeed) engine::Random::InitState(*settings.randomSeed);
    // The blades touch only the cubes; cubes and pieces pass through each other.
    for (int layer = 0; layer < 32; ++layer) {
        // The loop also meets kBladeLayer itself, so blades ignore each other; of the 32 layers
        // the cubes' is the one left.
        if (layer != kCubeLayer) engine::Physics2D::IgnoreLayerCollision(kBladeLayer, layer);
    }
    engine::Physics2D::IgnoreLayerCollision(kCubeLayer, kCubeLayer);
    engine::Physics2D::IgnoreLayerCollision(kCubeLayer, kPieceLayer);
    engine::Physics2D::IgnoreLayerCollision(kPieceLayer, kPieceLayer);

    MiniGameSceneOptions options;
    options.gameId = GameId::KillTheCube;
    options.logName = "KillTheCube";
    options.input = settings.input;
    options.bundledRecording = RecordingPath();
    options.withSetupScreen = settings.withSetupScreen;
    options.shortRule = LocalizedStringKey::MINIGAME_SHORT_RULE_KILL_THE_CUBE;
    const MiniGameScene kit = MiniGameSceneKit::Build(scene, options);

    // The rule comes before the arena because the tossers keep a reference to it and ask it
    // whether play is on.
    engine::GameObject& ruleObject = scene.CreateGameObject("KillTheCubeRule");
    auto& rule = ruleObject.AddComponent<TwoPlayerPointsRule>();
    rule.gameCore = kit.core;
    rule.sessionController = kit.session;
    rule.logName = "KillTheCube";
    // One counter serves both players, since the tag names the owner.
    ruleObject.AddComponent<CutCounter>().rule = &rule;

    engine::GameObject& arena = scene.CreateGameObject("Arena");
    for (int player = 0; player < 2; ++player) {
        // Dereferenced unchecked: the kit has to supply a follower for both players.
        PoseFollower& follower = *kit.followers[static_cast<size_t>(player)];
        MakeBlade(scene, arena, player, follower, CustomLabel::Key::RightWrist);
        MakeBlade(scene, arena, player, follower, CustomLabel::Key::LeftWrist);
        engine::GameObject& cubes = scene.CreateGameObject(player == 0 ? "Cubes1" : "Cubes2", &arena);
        // Both tossers sit on the arena object; the player number and the container tell them
        // apart.
        auto& tosser = arena.AddComponent<CubeTosser>();
        tosser.player = player;
        tosser.rule = &rule;
        tosser.cubes = &cubes;
    }
}

}  // namespace Fizzmoor::KillTheCube
