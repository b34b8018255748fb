#pragma once

#include "bodytracking/detection/DetectionInputSetup.h"

#include <cstdint>
#include <optional>
#include <string>

namespace engine {
class Scene;
}

namespace Fizzmoor::Catapult {

struct CatapultSceneSettings {
    // With no pose or video file and no camera, the bundled recording of two players hitting levers.
    Lumo::DetectionInputOptions input;
    std::optional<uint32_t> randomSeed;
    bool withSetupScreen = true;
};

// The catapult game's scene, registered under its scene name "Catapult".
//
// Each player has a catapult in the bottom corner of their half and a lever at their outer side,
// at chest height. Slapping the lever (the outer hand carries a glove) fires the catapult: the
// harder the slap, the faster the arm swings and the farther the rock flies. A basket stands on
// the ground of each half; a rock landing in it scores 1 and the basket moves somewhere else. The
// core's timer ends the game.
class CatapultScene {
public:
    static constexpr const char* kSceneName = "Catapult";
    static constexpr float kCatapultX = 8.4f;
    static constexpr float kPivotY = 1.3f;
    static constexpr float kArmReach = 0.65f;
    static constexpr float kLeverX = 6.65f;
    static constexpr float kLeverY = 6.2f;
    static constexpr float kRockGravityScale = 2.0f;
    // The baskets' range, as distances from the player's catapult.
    static constexpr float kNearestBasket = 4.4f;
    static constexpr float kFarthestBasket = 6.4f;
    static constexpr int kRockLayer = 17;
    static constexpr int kGloveLayer = 18;
    static constexpr int kLeverLayer = 19;

    static void Register(CatapultSceneSettings settings = {});
    static void Build(engine::Scene& scene, const CatapultSceneSettings& settings);
    static std::string RecordingPath();
};

void RegisterCatapultScene(Lumo::DetectionInputOptions input = {});

}  // namespace Fizzmoor::Catapult
