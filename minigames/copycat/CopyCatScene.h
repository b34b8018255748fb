#pragma once

#include "bodytracking/detection/DetectionInputSetup.h"

#include <memory>
#include <string>

namespace engine {
class AnimatorController;
class Scene;
}  // namespace engine

namespace Fizzmoor::CopyCat {

struct CopyCatSceneSettings {
    // With no pose or video file and no camera, the bundled recording of two players copying.
    Lumo::DetectionInputOptions input;
    bool withSetupScreen = true;
    bool showDebugComponents = false;
};

// The pose-copy game's scene, registered under its scene name "CopyCat".
//
// A hint card at the top shows the pose to copy; the camera below it counts down 3, 2, 1 and
// flashes; the photo is split into each player's polaroid with their match score, the winner's
// score in gold, and the round's winner gets a point. The scores sit at the top corners, the
// timer between them.
class CopyCatScene {
public:
    static constexpr const char* kSceneName = "CopyCat";
    // Seconds of each phase of a round.
    static constexpr float kHintSeconds = 2.0f;
    static constexpr float kTurnSeconds = 3.5f;
    static constexpr float kVerdictSeconds = 3.0f;
    static constexpr float kAwaitSeconds = 1.0f;
    // The layer of what the round's photo leaves out (the hint card): named for the capturers.
    static constexpr int kLeftOutOfPhotoLayer = 25;

    static void Register(CopyCatSceneSettings settings = {});
    static void Build(engine::Scene& scene, const CopyCatSceneSettings& settings);
    static std::string RecordingPath();
    // The stage's round flow: "Hint" -> "Turn" -(ShowVerdict)-> "Verdict" -> "Await" -> "Turn" ...
    // with the lifecycle events at the start and end of each phase.
    static std::shared_ptr<engine::AnimatorController> StageAnimations();
};

void RegisterCopyCatScene(Lumo::DetectionInputOptions input = {});

}  // namespace Fizzmoor::CopyCat
