/*
 * Keeps a game object's place in the hierarchy, its scene and its effective active state in step,
 * and searches the active objects of the loaded scenes. A parent change fixes the root list and
 * the owning scene first, then recomputes the active state down the subtree. Activation, component
 * creation and destruction are handed to the current SceneManager, so without one the flags still
 * change but no hooks run and Destroy does nothing.
 */
#include "engine/core/GameObject.h"

#include "engine/base/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"

#include <algorithm>
#include <stdexcept>

namespace engine {

GameObject::GameObject(Scene& scene, std::string name) : name_(std::move(name)), scene_(&scene), transform_(*this) {}

GameObject::~GameObject() { MarkDead(); }

GameObject& GameObject::Create(std::string name, GameObject* parent) {
    // A parent decides the scene, so this path works without a current manager.
    if (parent) return parent->scene()->CreateGameObject(std::move(name), parent);
    SceneManager* manager = SceneManager::Current();
    if (!manager) throw std::logic_error("GameObject::Create: no scene manager is running");
    Scene* scene = manager->GetActiveScene();
    // With no active scene, the object goes to the scene that survives loads.
    if (!scene) scene = &manager->keptScene();
    return scene->CreateGameObject(std::move(name));
}

GameObject* GameObject::parent() const {
    Transform* p = transform_.parent();
    return p ? &p->gameObject() : nullptr;
}

std::string GameObject::GetSceneObjectPath() const {
    std::vector<const GameObject*> chain;
    for (const GameObject* object = this; object; object = object->parent()) chain.push_back(object);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        // Tests the text built so far, so a root with an empty name leaves no leading separator.
        if (!path.empty()) path += " | ";
        path += (*it)->name_;
    }
    return path;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active || destroying_) return;
    activeSelf_ = active;
    GameObject* p = parent();
    // A root counts as having an active parent, so its own flag alone decides.
    UpdateActiveInHierarchy(p ? p->activeInHierarchy_ : true);
}

void GameObject::UpdateActiveInHierarchy(bool parentActive) {
    bool now = parentActive && activeSelf_;
    // Descendants depend on this object only through this value, so an unchanged result ends the
    // walk. For example, a child with activeSelf_ false stays inactive when its parent is switched
    // on, and its whole subtree is skipped.
    if (now == activeInHierarchy_) return;
    // Stored before the manager is told, so hooks already read the new state.
    activeInHierarchy_ = now;
    if (SceneManager* manager = SceneManager::Current()) {
        if (now) {
            manager->OnBecameActive(*this);
        } else {
            manager->OnBecameInactive(*this);
        }
    }
    // Hooks above may re-parent; walk a copy.
    std::vector<Transform*> children = transform_.children();
    // Passes the member rather than `now`, because a hook may have switched this object again in
    // the meantime.
    for (Transform* child : children) child->gameObject().UpdateActiveInHierarchy(activeInHierarchy_);
}

// Expects transform_ to hold the new parent already, since parent() reads it from there.
void GameObject::OnParentChanged() {
    GameObject* p = parent();
    if (p) {
        // Does nothing if the object was not a root, as when it moves from one parent to another.
        scene_->RemoveRoot(this);
        if (p->scene_ != scene_) scene_->TransferSubtree(this, *p->scene_);
    } else {
        scene_->AddRoot(this);
    }
    UpdateActiveInHierarchy(p ? p->activeInHierarchy_ : true);
}

int GameObject::RootIndex() const {
    const auto& roots = scene_->roots_;
    auto it = std::find(roots.begin(), roots.end(), this);
    return it == roots.end() ? -1 : static_cast<int>(it - roots.begin());
}

// AddRoot ignores an object that is already listed, so it has to be removed first. The index
// therefore counts positions without it: with roots A, B, C, index 2 for A gives B, C, A.
void GameObject::SetRootIndex(int index) {
    scene_->RemoveRoot(this);
    scene_->AddRoot(this, index);
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    raw->gameObject_ = this;
    components_.push_back(std::move(component));
    // Comes after the owner is set and the component stored, so the manager can reach its object
    // and find it among the components.
    if (SceneManager* manager = SceneManager::Current()) manager->OnComponentAdded(*raw);
}

// Components in any later stage stay in components_ but are hidden from the GetComponent family.
bool GameObject::IsLive(const Component& component) {
    return component.stage_ == Component::Stage::New || component.stage_ == Component::Stage::Created;
}

namespace {
// Returns false only when `visit` asked to stop. An inactive object returns true, which skips its
// subtree but lets its siblings be visited.
template <class F>
bool VisitActive(GameObject& object, F&& visit) {
    if (!object.activeInHierarchy()) return true;
    if (!visit(object)) return false;
    for (Transform* child : object.transform().children()) {
        if (!VisitActive(child->gameObject(), visit)) return false;
    }
    return true;
}

template <class F>
void VisitAllActive(F&& visit) {
    SceneManager* manager = SceneManager::Current();
    if (!manager) return;
    for (Scene* scene : manager->AllScenes()) {
        for (GameObject* root : scene->GetRootGameObjects()) {
            if (!VisitActive(*root, visit)) return;
        }
    }
}
}  // namespace

GameObject* GameObject::Find(std::string_view path) {
    if (path.empty()) return nullptr;
    // Splits at the first slash only: "Canvas/Panel/Title" gives "Canvas" and "Panel/Title". A
    // trailing slash leaves `rest` empty, so "Canvas/" finds Canvas itself.
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    GameObject* found = nullptr;
    VisitAllActive([&](GameObject& object) {
        if (object.name() != first) return true;
        if (rest.empty()) {
            found = &object;
            return false;
        }
        Transform* child = object.transform().Find(rest);
        // The walk guarantees that the first object is active, not the descendant. If the
        // descendant is missing or inactive, the search goes on to the next object named `first`.
        if (child && child->gameObject().activeInHierarchy()) {
            found = &child->gameObject();
            return false;
        }
        return true;
    });
    return found;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    GameObject* found = nullptr;
    VisitAllActive([&](GameObject& object) {
        if (!object.CompareTag(tag)) return true;
        found = &object;
        return false;
    });
    return found;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    VisitAllActive([&](GameObject& object) {
        if (object.CompareTag(tag)) out.push_back(&object);
        return true;
    });
    return out;
}

void Destroy(Object* object, double delaySeconds) {
    // A dead object may still occupy memory until the frame ends, so a repeated call stops here.
    if (!object || !object->IsAlive()) return;
    if (SceneManager* manager = SceneManager::Current()) manager->RequestDestroy(*object, delaySeconds);
}

void DestroyImmediate(Object* object) {
    if (!object || !object->IsAlive()) return;
    if (SceneManager* manager = SceneManager::Current()) manager->DestroyNow(*object);
}

void DontDestroyOnLoad(GameObject* object) {
    SceneManager* manager = SceneManager::Current();
    if (!object || !manager || !object->IsAlive()) return;
    // A child would have to leave its parent to change scene, so it is refused with a warning and
    // stays put.
    if (object->parent()) {
        LogWarning("DontDestroyOnLoad only works for root objects: '" + object->GetSceneObjectPath() + "'");
        return;
    }
    manager->KeepAcrossLoads(*object);
}

}  // namespace engine
