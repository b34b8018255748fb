#pragma once

namespace engine {
class Scene;
}

namespace Lumo {

// The body-tracking check scene: the camera picture or video with the debug frame, or, on a pose
// recording, the recorded skeletons on a dark frame, under a status line. Its input is the
// program's (AppDetectionInput: --poses, --video, else the camera or the bundled recording).
inline constexpr const char* kPoseDetectionTestSceneName = "PoseDetectionTestScene";

// Registers the scene builder under kPoseDetectionTestSceneName; a second call changes nothing.
void RegisterPoseDetectionTestScene();
void BuildPoseDetectionTestScene(engine::Scene& scene);

}  // namespace Lumo
