#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;
class SceneManager;

// One loaded scene: owns its objects. Created and destroyed by the SceneManager.
class Scene {
public:
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    const std::string& name() const { return name_; }
    // Unique per load.
    int handle() const { return handle_; }
    bool isLoaded() const { return loaded_; }

    GameObject& CreateGameObject(std::string name, GameObject* parent = nullptr);
    const std::vector<GameObject*>& GetRootGameObjects() const { return roots_; }
    int rootCount() const { return static_cast<int>(roots_.size()); }

private:
    friend class SceneManager;
    friend class GameObject;

    Scene(std::string name, int handle);

    void AddRoot(GameObject* object, int index = -1);
    void RemoveRoot(GameObject* object);
    // Moves ownership of `object` and its subtree to `target`.
    void TransferSubtree(GameObject* object, Scene& target);
    std::unique_ptr<GameObject> Release(GameObject* object);

    std::string name_;
    int handle_;
    bool loaded_ = true;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> roots_;
};

}  // namespace engine
