/*
 * Owns its objects in an unordered list and keeps the roots in a separate ordered one. Each object
 * remembers its slot in the owning list, so it can be released or moved to another scene without a
 * search there; every change to that list must keep the slots right.
 */
#include "engine/core/Scene.h"

#include "engine/core/GameObject.h"

#include <algorithm>

namespace engine {

Scene::Scene(std::string name, int handle) : name_(std::move(name)), handle_(handle) {}

Scene::~Scene() = default;

GameObject& Scene::CreateGameObject(std::string name, GameObject* parent) {
    // Hands over to the parent's scene, so parent and child share an owner.
    if (parent && parent->scene() != this) return parent->scene()->CreateGameObject(std::move(name), parent);
    std::unique_ptr<GameObject> object(new GameObject(*this, std::move(name)));
    GameObject* raw = object.get();
    raw->sceneSlot_ = objects_.size();
    objects_.push_back(std::move(object));
    if (parent) {
        raw->transform().SetParent(&parent->transform(), false);
    } else {
        AddRoot(raw);
    }
    return *raw;
}

void Scene::AddRoot(GameObject* object, int index) {
    if (std::find(roots_.begin(), roots_.end(), object) != roots_.end()) return;
    // A negative or too large index appends.
    if (index < 0 || index > static_cast<int>(roots_.size())) {
        roots_.push_back(object);
    } else {
        roots_.insert(roots_.begin() + index, object);
    }
}

void Scene::RemoveRoot(GameObject* object) { std::erase(roots_, object); }

std::unique_ptr<GameObject> Scene::Release(GameObject* object) {
    size_t slot = object->sceneSlot_;
    // Catches an object this scene does not own, whose slot number may point at another object.
    if (slot >= objects_.size() || objects_[slot].get() != object) return nullptr;
    std::unique_ptr<GameObject> owned = std::move(objects_[slot]);
    // Fills the gap with the last object: releasing A from A, B, C leaves C, B, with C's slot now
    // 0.
    if (slot + 1 != objects_.size()) {
        objects_[slot] = std::move(objects_.back());
        objects_[slot]->sceneSlot_ = slot;
    }
    objects_.pop_back();
    RemoveRoot(object);
    return owned;
}

// Moves ownership one object at a time, parent before children. Release drops the object from this
// scene's roots and nothing here adds it to the target's, so a caller moving a root must do that.
void Scene::TransferSubtree(GameObject* object, Scene& target) {
    if (&target == this) return;
    std::unique_ptr<GameObject> owned = Release(object);
    if (!owned) return;
    owned->scene_ = &target;
    owned->sceneSlot_ = target.objects_.size();
    target.objects_.push_back(std::move(owned));
    std::vector<Transform*> children = object->transform().children();
    for (Transform* child : children) TransferSubtree(&child->gameObject(), target);
}

}  // namespace engine
