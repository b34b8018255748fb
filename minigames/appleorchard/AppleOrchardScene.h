#pragma once

#include "bodytracking/detection/DetectionInputSetup.h"

#include <cstdint>
#include <optional>
#include <string>

namespace engine {
class Scene;
}

namespace Fizzmoor::AppleOrchard {

struct AppleOrchardSceneSettings {
    // With no pose or video file and no camera, the bundled recording of one player moving from
    // side to side while the other mostly stands.
    Lumo::DetectionInputOptions input;
    std::optional<uint32_t> randomSeed;
    bool withSetupScreen = true;
};

// The apple-catching game's scene, registered under its scene name "AppleOrchard".
//
// Apples fall from the orchard above each player's half; the player holds a basket in both hands
// (it follows the midpoint of the wrists) and catches them. A normal apple scores 2, a golden one
// 5; five apples in the basket make a batch that scores its bonus (5 a normal, 10 a golden apple)
// and empties the basket. The core's timer ends the game.
class AppleOrchardScene {
public:
    static constexpr const char* kSceneName = "AppleOrchard";
    static constexpr float kDropSeconds = 0.8f;
    // One apple in kGoldenOdds is golden.
    static constexpr int kGoldenOdds = 5;
    static constexpr int kAppleLayer = 26;
    static constexpr int kBasketLayer = 27;

    static void Register(AppleOrchardSceneSettings settings = {});
    static void Build(engine::Scene& scene, const AppleOrchardSceneSettings& settings);
    static std::string RecordingPath();
};

void RegisterAppleOrchardScene(Lumo::DetectionInputOptions input = {});

}  // namespace Fizzmoor::AppleOrchard
