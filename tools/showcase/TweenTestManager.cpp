/*
 * Sets up a small scene whose manager looks at the keyboard each frame and starts a tween on the
 * object the scene handed it. Without a live object a press does nothing.
 */
#include "tools/showcase/TweenTestManager.h"

#include "engine/anim/Tweens.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"

namespace Fizzmoor::Common {

void TweenTestManager::OnFrame() {
    if (engine::Input::KeyDown(engine::KeyCode::A)) Animate1();
}

void TweenTestManager::Animate1() {
    engine::GameObject* target = testObject.get();
    if (!target) return;
    // An object at (100, 50, 0) starts from (400, 350, 0) and returns.
    engine::Tweens::Move(target->transform(), {300.0f, 300.0f, 0.0f}, 1.0f)->SetRelative().From();
}

void TweenTestManager::Register() {
    engine::SceneManager::RegisterScene(kSceneName, [](engine::Scene& scene) {
        engine::GameObject& moved = scene.CreateGameObject("TestObject");
        scene.CreateGameObject("TweenTestManager").AddComponent<TweenTestManager>().testObject = &moved;
    });
}

}  // namespace Fizzmoor::Common
