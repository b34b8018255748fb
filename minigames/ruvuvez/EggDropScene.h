#pragma once

#include "bodytracking/detection/DetectionInputSetup.h"

#include <cstdint>
#include <optional>
#include <string>

namespace engine {
class Scene;
}

namespace Fizzmoor::EggDrop {

// What a run of the scene may choose: the pose input and, for reproducible headless runs, the
// seed of the app-wide random generator (baskets and their timing).
struct EggDropSceneSettings {
    // With no pose or video file and no camera, the bundled recording of two players waving.
    Lumo::DetectionInputOptions input;
    std::optional<uint32_t> randomSeed;
    bool withSetupScreen = true;
};

// The egg game's scene, registered under its scene name "EggDrop".
//
// Each player has a belt along the bottom of their half (player one's runs to the right, player
// two's to the left) that ends at a wall in the middle; baskets drop onto the far end and ride in.
// A chicken sits above each belt and lays an egg as its player moves their arms; eggs fall through
// the belts to a bottom boundary unless a basket catches them. The scores (money) sit at the top
// corners, the timer between them.
class EggDropScene {
public:
    static constexpr const char* kSceneName = "EggDrop";
    static constexpr float kBeltY = 1.6f;
    static constexpr float kChickenX = 4.8f;
    static constexpr float kChickenY = 9.2f;

    static void Register(EggDropSceneSettings settings = {});
    static void Build(engine::Scene& scene, const EggDropSceneSettings& settings);
    // The bundled recording under the streaming assets (assets/poses in the working folder when
    // there is none).
    static std::string RecordingPath();
};

// For the app: registers the scene with the pose input chosen on the command line.
void RegisterEggDropScene(Lumo::DetectionInputOptions input = {});

}  // namespace Fizzmoor::EggDrop
