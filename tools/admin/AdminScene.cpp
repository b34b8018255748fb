#include "tools/admin/AdminScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/EventSystem.h"
#include "tools/admin/AdminUISceneManager.h"
#include "tools/admin/AdminUIViewTemplate.h"

namespace Fizzmoor::Common {

void AdminScene::Build(engine::Scene& scene) {
    auto& events = scene.CreateGameObject("EventSystem").AddComponent<engine::ui::EventSystem>();
    engine::GameObject& root = scene.CreateGameObject("AdminUISceneManager");
    auto& manager = root.AddComponent<AdminUISceneManager>();
    manager.eventSystem = &events;
    manager.adminViewTemplate = AdminUIViewTemplate::Make();
}

void AdminScene::Register() { engine::SceneManager::RegisterScene(kSceneName, &AdminScene::Build); }

}  // namespace Fizzmoor::Common
