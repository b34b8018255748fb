#pragma once

#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"

#include <vector>

namespace engine {
class Camera;
class GameObject;
}  // namespace engine

namespace Fizzmoor::ChopperRace {

// Clouds drifting right across the sky: an initial batch at random places, then one more from
// just off the left edge every 5 s. Screen places are pixels of a 1920 x 1080 screen, scaled to
// the camera's own picture. Main thread.
class SkyObjectScript : public engine::Component {
public:
    static constexpr float kReferenceWidth = 1920.0f;
    static constexpr float kReferenceHeight = 1080.0f;
    static constexpr float kCloudDepth = 10.0f;

    // A cloud with a 2D body.
    engine::Prefab cloudObjectTemplate;
    std::vector<engine::Ref<engine::GameObject>> spawnedClouds;
    // The camera whose picture places the clouds; the scene's main camera when not set.
    engine::Ref<engine::Camera> mainCamera;

    SkyObjectScript();

    void StartSpawningClouds();
    void EndGame();
    void SpawnCloud(int spawnPositionX);
    void SpawnNewRandomCloudOffScreen();
};

}  // namespace Fizzmoor::ChopperRace
