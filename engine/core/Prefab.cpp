/*
 * Turns a prefab into live objects. The Instantiate overloads differ only in owner and placement;
 * all of them go through Build, which creates the root, runs the builder and places the root
 * between BeginBuild and EndBuild.
 */
#include "engine/core/Prefab.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"

namespace engine {
namespace {

GameObject& Build(const Prefab& prefab, GameObject* parent, const glm::vec3* position, const glm::quat* rotation,
                  Scene* scene = nullptr) {
    SceneManager* manager = SceneManager::Current();
    if (manager) manager->BeginBuild();
    // `scene` counts only without a parent, because a child belongs to its parent's scene.
    GameObject& root = scene && !parent ? scene->CreateGameObject(prefab.name) : GameObject::Create(prefab.name, parent);
    // Exceptions stop here so that EndBuild is still reached; whatever was built before the
    // failure stays and is returned.
    try {
        if (prefab.build) prefab.build(root);
    } catch (const std::exception& error) {
        LogError("Instantiate: building '" + prefab.name + "' failed: " + error.what());
    } catch (...) {
        LogError("Instantiate: building '" + prefab.name + "' failed");
    }
    // Runs after the builder, so it overrides a placement set there, and before EndBuild, so
    // creation hooks see the final one.
    if (position) root.transform().SetPosition(*position);
    if (rotation) root.transform().SetRotation(*rotation);
    if (manager) manager->EndBuild();
    return root;
}

}  // namespace

GameObject& Instantiate(const Prefab& prefab, Scene& scene, std::optional<glm::vec3> position,
                        std::optional<glm::quat> rotation) {
    return Build(prefab, nullptr, position ? &*position : nullptr, rotation ? &*rotation : nullptr, &scene);
}

GameObject& Instantiate(const Prefab& prefab, GameObject* parent) { return Build(prefab, parent, nullptr, nullptr); }

GameObject& Instantiate(const Prefab& prefab, const glm::vec3& position, const glm::quat& rotation, GameObject* parent) {
    return Build(prefab, parent, &position, &rotation);
}

}  // namespace engine
