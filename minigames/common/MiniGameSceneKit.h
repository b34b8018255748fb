#pragma once

#include "bodytracking/detection/DetectionInputSetup.h"
#include "buildingblocks/followers/PoseFollower.h"
#include "buildingblocks/kit/AudioSourceManager.h"
#include "gameruntime/core/PartyGameCore.h"
#include "gameruntime/scores/BazaarPartyScoreController.h"
#include "gameruntime/scores/TimeController.h"
#include "gameruntime/sessions/BazaarPartyGameSessionController.h"
#include "engine/anim/ParticleSystemModules.h"
#include "engine/core/Prefab.h"
#include "engine/render/Color.h"
#include "foundation/localisation/LocalizedStringKey.h"
#include "foundation/util/GameId.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {
class AudioClip;
class Camera;
class GameObject;
class ParticleSystem;
class Scene;
class ShapeRenderer;
namespace ui {
class Canvas;
class RawImage;
class RectTransform;
class Text;
}  // namespace ui
}  // namespace engine

namespace Fizzmoor::Common {

class PartyGameUIManager;

// What a two-player mini-game scene asks of the kit.
struct MiniGameSceneOptions {
    // The game's definition is loaded by this id.
    GameId gameId = GameId::Placeholder;
    // Prefix of the scene's score and result log lines ("<logName>: score 1 - 0").
    std::string logName;
    // The pose input; with no pose or video file and no camera, bundledRecording is played
    // (the kit's default when the input names none).
    Lumo::DetectionInputOptions input;
    std::string bundledRecording;
    // The setup screen before play; without it play starts one frame after the first picture.
    bool withSetupScreen = true;
    // The rule text the setup screen shows, in the language selected when the setup opens.
    std::optional<LocalizedStringKey::LocalizationStringEntry> shortRule;
    // The HUD timer runs the core's game length from the start of play; a game with a countdown of
    // its own turns this off and starts the timer itself.
    bool timerRunsGameLength = true;
    // The looping music; none: the synthesised background.
    std::shared_ptr<engine::AudioClip> backgroundMusic;
};

// A one-shot burst of small particles from a point, drawn as dots that shrink and fade: chips,
// sparks, dust, confetti. What the scenes' bursts differ in; the rest is the same for all.
struct ParticleBurstOptions {
    engine::Color color = engine::Color::White();
    int count = 12;
    engine::ParticleRange lifetime{0.3f, 0.6f};  // seconds
    engine::ParticleRange speed{1.0f, 3.0f};
    engine::ParticleRange size{0.08f, 0.18f};
    float gravity = 0.0f;   // times the world gravity
    float radius = 0.3f;    // of the circle the particles start on
    float duration = 0.3f;  // of the emitter's one cycle
    int order = 16;         // sorting order of the dots
    // Off: the burst waits for its system's Play (a burst kept on an object and played on a hit).
    bool playOnAwake = true;
};

// Everything the kit made that a game's builder wires its own objects to. The pointers live as
// long as the scene; the header brings the types a builder wires to.
struct MiniGameScene {
    engine::Scene* scene = nullptr;
    engine::Camera* videoCamera = nullptr;  // draws the camera picture behind the play area
    engine::Camera* camera = nullptr;       // the orthographic main camera over the play area
    engine::ui::RawImage* video = nullptr;
    // The camera picture's rectangle in world units, bottom centre at the world origin.
    engine::ui::RectTransform* frame = nullptr;
    Lumo::CvDetectionManager* detection = nullptr;
    Rhythm::AudioSourceManager* audio = nullptr;
    BazaarPartyGameSessionController* session = nullptr;
    std::array<BazaarPartyScoreController*, 2> scores{};  // left (player 1), right (player 2)
    PartyGameCore* core = nullptr;
    PartyGameUIManager* ui = nullptr;
    // The ARInputConfig's object; the followers are its children.
    engine::GameObject* input = nullptr;
    // Each player's follower with the 18 body-point objects, labelled with the player and the
    // body key (wrists also as hands), each drawn as a small dot in the player's colour.
    std::array<PoseFollower*, 2> followers{};
    // The HUD canvas (1920 x 1080 reference): scores at the top corners, the timer between them.
    engine::GameObject* hud = nullptr;
    // The HUD timer (tagged "Timer"); it runs the core's game length from the start of play unless
    // the options say otherwise.
    TimeController* timer = nullptr;

    // Calls `handler` once the HUD timer reaches zero (the handler is dropped with the timer).
    void OnTimesUp(std::function<void()> handler) const;
};

// The generic half of a two-player mini-game scene: cameras, body tracking, sound, the session
// and its two score controllers, the game core and its UI manager with the setup screen, the
// camera picture with both players' followers, the HUD with scores and timer, the end countdown,
// the session recording and thumbnail, play metrics and analytics. A game's builder calls Build
// and then adds its rule and objects. The world is x -9.6..9.6, y 0..10.8 (16:9), the orthographic
// main camera looking at it over the camera picture.
class MiniGameSceneKit {
public:
    static constexpr float kWorldWidth = 19.2f;
    static constexpr float kWorldHeight = 10.8f;

    static MiniGameScene Build(engine::Scene& scene, const MiniGameSceneOptions& options);

    // Player 1 yellow, player 2 magenta.
    static engine::Color PlayerColor(int player);

    // Small builders of the scenes' shapes and HUD pieces.
    static engine::ShapeRenderer& Rectangle(engine::GameObject& object, glm::vec2 size, const engine::Color& color,
                                            int order);
    static engine::ShapeRenderer& Circle(engine::GameObject& object, float radius, const engine::Color& color,
                                         int order);
    // A UI child anchored (and pivoted) at `anchor` of its parent.
    static engine::ui::RectTransform& UiElement(engine::Scene& scene, engine::GameObject& parent, const char* name,
                                                glm::vec2 anchor, glm::vec2 position, glm::vec2 size);
    static engine::ui::Text& UiText(engine::GameObject& object, const std::string& text, float size,
                                    const glm::vec4& color);
    // Adds the burst's particle system and its dots to `object`.
    static engine::ParticleSystem& AddParticleBurst(engine::GameObject& object, const ParticleBurstOptions& options);
    // A template of an object named `name` that bursts where it is instantiated and goes after
    // `seconds`.
    static engine::Prefab ParticleBurstPrefab(std::string name, ParticleBurstOptions options, double seconds = 1.0);
    // A fixed 2D box collider (a wall, a floor, a ledge) centred at `centre`, child of `parent`.
    static engine::GameObject& StaticBox(engine::Scene& scene, engine::GameObject& parent, const char* name, glm::vec2 centre,
                                         glm::vec2 size);
    // Registers a game's scene builder with `settings` under `sceneName`, replacing an earlier
    // registration. The builder runs on the default 2D and 3D physics settings (layer collisions,
    // gravity, trigger queries), so what it sets holds for its game alone.
    template <class Settings>
    static void Register(const char* sceneName, void (*build)(engine::Scene&, const Settings&), Settings settings) {
        RegisterBuilder(sceneName, [build, settings = std::move(settings)](engine::Scene& scene) { build(scene, settings); });
    }
    // The same with the game's default settings on `input`.
    template <class Settings>
    static void RegisterOnInput(const char* sceneName, void (*build)(engine::Scene&, const Settings&),
                                Lumo::DetectionInputOptions input) {
        Settings settings;
        settings.input = std::move(input);
        Register(sceneName, build, std::move(settings));
    }
    // The path of a bundled pose recording (assets/poses/<fileName>), from the streaming assets or,
    // when there are none, from the working folder.
    static std::string BundledRecordingPath(const std::string& fileName);

private:
    static void RegisterBuilder(const char* sceneName, std::function<void(engine::Scene&)> build);
};

}  // namespace Fizzmoor::Common
