#pragma once

#include "bodytracking/detection/DetectionInputSetup.h"

#include <cstdint>
#include <optional>
#include <string>

namespace engine {
class Scene;
}

namespace Fizzmoor::Archery {

struct ArcherySceneSettings {
    // With no pose or video file and no camera, the bundled recording of two players shooting.
    Lumo::DetectionInputOptions input;
    std::optional<uint32_t> randomSeed;
    bool withSetupScreen = true;
};

// The archery game's scene, registered under its scene name "Archery".
//
// Each player has a bow on the ground under them that turns with the lean of their upper body (the
// line from the chest to the nose). Stretching the arms wide draws the bow; bringing the hands
// together (a clap) shoots it, the wider the stretch the stronger the shot, and a very wide
// stretch lets a fan of three or five arrows go. Balloons drift over each player's half; an arrow
// that pops one scores 1 for its archer. The core's timer ends the game.
class ArcheryScene {
public:
    static constexpr const char* kSceneName = "Archery";
    static constexpr float kBowX = 3.84f;
    static constexpr float kBowY = 1.1f;
    // The draw is the distance between the wrists (world units): drawn from kDrawStart, shot when
    // the hands come back within kRelease; the shot's force is the widest draw times kForcePerDraw.
    static constexpr float kDrawStart = 3.5f;
    static constexpr float kRelease = 1.2f;
    static constexpr float kForcePerDraw = 0.3f;
    // Forces from which a shot is a fan of three, and of five.
    static constexpr float kTripleForce = 1.6f;
    static constexpr float kVolleyForce = 1.9f;
    static constexpr float kArrowMass = 0.12f;
    static constexpr float kArrowGravityScale = 0.6f;
    static constexpr float kShotCooldown = 1.0f;
    static constexpr float kMaxAim = 45.0f;
    static constexpr int kBalloonsPerSide = 4;
    static constexpr int kArrowLayer = 22;
    static constexpr int kBalloonLayer = 23;

    static void Register(ArcherySceneSettings settings = {});
    static void Build(engine::Scene& scene, const ArcherySceneSettings& settings);
    static std::string RecordingPath();
};

void RegisterArcheryScene(Lumo::DetectionInputOptions input = {});

}  // namespace Fizzmoor::Archery
