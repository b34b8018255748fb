/*
 * Fills the sky with clouds that drift right at a constant speed and clears them when the game
 * ends. StartSpawningClouds sets up the repeating spawn and makes the first batch at once; both go
 * through SpawnCloud, which records each cloud in spawnedClouds so that EndGame can destroy it.
 */
#include "minigames/chopperrace/SkyObjectScript.h"

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/render/Camera.h"

namespace Fizzmoor::ChopperRace {

SkyObjectScript::SkyObjectScript() {
    RegisterInvokable("SpawnNewRandomCloudOffScreen", [this] { SpawnNewRandomCloudOffScreen(); });
}

void SkyObjectScript::StartSpawningClouds() {
    InvokeRepeating("SpawnNewRandomCloudOffScreen", 1.0, 5.0);
    int spawned = 0;
    while (true) {
        // The limit is drawn anew on every pass, which favours smaller batches: 10 clouds stop
        // only on a draw of 10, while 24 stop on any draw.
        const int wanted = engine::Random::Range(10, 25);
        if (spawned >= wanted) break;
        SpawnCloud(engine::Random::Range(-100, 1920));
        ++spawned;
    }
}

void SkyObjectScript::SpawnNewRandomCloudOffScreen() { SpawnCloud(-200); }

void SkyObjectScript::SpawnCloud(int spawnPositionX) {
    if (!cloudObjectTemplate.build) {
        engine::LogError("SkyObjectScript: no cloud template; no cloud made");
        return;
    }
    engine::Camera* camera = mainCamera ? mainCamera.get() : engine::Camera::main();
    const float s = engine::Random::Range(0.05f, 0.15f);
    const int y = engine::Random::Range(650, 1100);
    glm::vec3 at{0.0f, 0.0f, kCloudDepth};
    if (camera) {
        // On a picture 960 pixels wide sx is 0.5, so -200 becomes -100. With no camera the cloud
        // goes to the world origin at kCloudDepth.
        const float sx = float(camera->pixelWidth()) / kReferenceWidth;
        const float sy = float(camera->pixelHeight()) / kReferenceHeight;
        at = camera->ScreenToWorldPoint({float(spawnPositionX) * sx, float(y) * sy, kCloudDepth});
    }
    engine::GameObject& cloud = engine::Instantiate(cloudObjectTemplate, *gameObject().scene(), at);
    cloud.transform().SetLocalScale({s, s, 1.0f});
    if (auto* body = cloud.GetComponent<engine::Rigidbody2D>()) body->SetVelocity({0.05f, 0.0f});
    spawnedClouds.emplace_back(&cloud);
}

void SkyObjectScript::EndGame() {
    // Cancelled first, so no cloud is added after the list is cleared away.
    CancelInvoke("SpawnNewRandomCloudOffScreen");
    for (engine::Ref<engine::GameObject>& cloud : spawnedClouds) {
        if (cloud) engine::Destroy(cloud.get());
    }
}

}  // namespace Fizzmoor::ChopperRace
