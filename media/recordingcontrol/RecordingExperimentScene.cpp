/*
 * Builds a scene that records itself once it is loaded. Register only stores a builder under the
 * scene's name; the objects are made when the scene is loaded. Each camera sees a single layer, so
 * the switch between them shows in the video as a change of shape and colours.
 */
#include "media/recordingcontrol/RecordingExperimentScene.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/render/ShapeRenderer.h"
#include "media/recordingcontrol/RecordingController.h"
#include "media/recordingcontrol/SceneRecordingManager.h"

#include <cmath>
#include <vector>

namespace Fizzmoor::Common {
namespace {

// Serves as sample rate and as sample count, which makes the clip exactly one second long.
constexpr int kToneRate = 48000;

// At 440 Hz one second holds 440 whole cycles, so the end of the clip meets its beginning and the
// loop has no click.
std::shared_ptr<engine::AudioClip> Tone() {
    std::vector<float> samples(kToneRate);
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = 0.2f * std::sin(2.0f * 3.14159265f * 440.0f * static_cast<float>(i) / kToneRate);
    }
    return engine::AudioClip::Create("ExperimentTone", std::move(samples), 1, kToneRate);
}

// A camera looking at its own layer, where one shape stands.
engine::Camera& CameraWithShape(engine::Scene& scene, const char* name, int layer, engine::ShapeKind kind,
                                engine::Color background, engine::Color color) {
    engine::GameObject& object = scene.CreateGameObject(name);
    object.transform().SetPosition({0.0f, 0.0f, -10.0f});
    auto& camera = object.AddComponent<engine::Camera>();
    camera.orthographic = true;
    camera.orthographicSize = 5.0f;
    // One bit per layer: layer 8 gives 256 and layer 9 gives 512, so neither camera draws the
    // other's shape.
    camera.cullingMask = 1u << layer;
    camera.backgroundColor = background;
    engine::GameObject& shapeObject = scene.CreateGameObject(std::string(name) + " Shape");
    // Must be the layer in the camera's mask, or the shape would not be drawn.
    shapeObject.SetLayer(layer);
    auto& shape = shapeObject.AddComponent<engine::ShapeRenderer>();
    shape.shape = kind;
    // Size and radius describe the same extent, 4 units across, so the rectangle and the circle
    // fill a similar part of the picture.
    shape.size = {4.0f, 4.0f};
    shape.radius = 2.0f;
    shape.color = color;
    return camera;
}

}  // namespace

void RecordingExperimentScene::Register() {
    engine::SceneManager::RegisterScene(kSceneName, [](engine::Scene& scene) {
        engine::Camera& first = CameraWithShape(scene, "Camera 1", 8, engine::ShapeKind::Rectangle,
                                                engine::Color::FromBytes(20, 40, 90), engine::Color::FromBytes(250, 200, 40));
        first.gameObject().SetTag(engine::Camera::kMainCameraTag);
        // The recorder is created with the first camera's set and finds its sound through this
        // listener. Without it the recording would have no audio.
        first.gameObject().AddComponent<engine::AudioListener>();
        engine::Camera& second = CameraWithShape(scene, "Camera 2", 9, engine::ShapeKind::Circle,
                                                 engine::Color::FromBytes(90, 20, 40), engine::Color::FromBytes(60, 220, 120));
        second.depth = -1.0f;

        engine::GameObject& toneObject = scene.CreateGameObject("Tone");
        auto& tone = toneObject.AddComponent<engine::AudioSource>();
        tone.SetClip(Tone());
        tone.SetLoop(true);
        tone.SetPlayOnAwake(true);

        engine::GameObject& recordingObject = scene.CreateGameObject("Recording");
        auto& manager = recordingObject.AddComponent<SceneRecordingManager>();
        manager.audioInputType = SceneRecorder::AudioInputType::CameraAudioListener;
        // Records one engine frame in three: at 60 frames per second that is 20 pictures, the
        // controller's kFrameRate. On the fixed-interval clock another ratio would make the video
        // run faster or slower than the scene.
        manager.skipFrame = 2;
        auto& controller = recordingObject.AddComponent<RecordingController>();
        controller.recordingManager = &manager;
        controller.cam1List = {&first};
        controller.cam2List = {&second};
        // With the default times the recording starts 5 s after the scene, switches cameras at 7.5
        // s, loses its sound at 10 s and ends at 15 s.
        controller.shouldAutoStartRecording = true;
        controller.shouldAutoStopRecording = true;
        controller.autoSwitchCamera = true;
    });
}

}  // namespace Fizzmoor::Common
