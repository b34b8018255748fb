#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

class Scene;
class SceneManager;

// A scene object: name, tag, layer, active flag, transform (with the hierarchy) and components.
// Owned by its scene; create it with GameObject::Create or Scene::CreateGameObject, end it with
// Destroy. Main-thread type.
class GameObject final : public Object {
public:
    // In the active scene (or under `parent`, in the parent's scene).
    static GameObject& Create(std::string name, GameObject* parent = nullptr);

    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Activation runs OnCreated (first time) and OnActivated on the subtree's components,
    // deactivation OnDeactivated, parents before children.
    void SetActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    GameObject* parent() const;
    Scene* scene() const { return scene_; }
    // Names from the root down, joined by " | ".
    std::string GetSceneObjectPath() const;
    bool IsDestroying() const { return destroying_; }

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        Attach(std::move(component));
        return ref;
    }

    template <class T>
    T* GetComponent() const {
        for (const auto& component : components_) {
            if (!IsLive(*component)) continue;
            if (auto* typed = dynamic_cast<T*>(component.get())) return typed;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& component : components_) {
            if (!IsLive(*component)) continue;
            if (auto* typed = dynamic_cast<T*>(component.get())) out.push_back(typed);
        }
        return out;
    }
    // Self first, then descendants depth-first in child order. Inactive objects are skipped unless
    // `includeInactive`.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        Visit(includeInactive, [&](const GameObject& object) {
            found = object.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        Visit(includeInactive, [&](const GameObject& object) {
            for (T* component : object.GetComponents<T>()) out.push_back(component);
            return true;
        });
        return out;
    }
    // Self, then the ancestors nearest first.
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* object = this; object; object = object->parent()) {
            if (T* found = object->GetComponent<T>()) return found;
        }
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Active objects only, across all loaded scenes. `path` may name descendants: "Canvas/Title".
    static GameObject* Find(std::string_view path);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

    // Called by Transform.
    void OnParentChanged();
    int RootIndex() const;
    void SetRootIndex(int index);

private:
    friend class Scene;
    friend class SceneManager;

    GameObject(Scene& scene, std::string name);

    void Attach(std::unique_ptr<Component> component);
    static bool IsLive(const Component& component);
    void UpdateActiveInHierarchy(bool parentActive);

    // Depth-first walk; `visit` returns false to stop.
    template <class F>
    bool Visit(bool includeInactive, F&& visit) const {
        if (!includeInactive && !activeInHierarchy_) return true;
        if (!visit(*this)) return false;
        for (const Transform* child : transform_.children()) {
            if (!child->gameObject().Visit(includeInactive, visit)) return false;
        }
        return true;
    }

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroying_ = false;
    Scene* scene_;
    size_t sceneSlot_ = 0;  // index in the owning scene's object list
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
    return gameObject_->GetComponentInParent<T>();
}

// Ends an object (with its subtree) or a component at the end of this frame, or after `delay`
// seconds of scaled time. Calling it again, or on a destroyed object, does nothing.
void Destroy(Object* object, double delaySeconds = 0.0);
// Ends it now: hooks run inside this call; the memory is released at the end of the frame, so
// the caller may still be running inside one of its hooks.
void DestroyImmediate(Object* object);
// Moves a root object (and its subtree) to the scene that is never unloaded.
void DontDestroyOnLoad(GameObject* object);

}  // namespace engine
