#pragma once

#include "engine/base/Cancellation.h"
#include "engine/core/Object.h"

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class GameObject;
class Transform;
class SceneManager;

// Contact data delivered by the physics layers; defined there.
class Collider2D;
struct Collision2D;
class Joint2D;
class Collider3D;
struct Collision3D;

// A behaviour bound to one scene object. Hooks are called by the engine on the main thread:
//
//   OnCreated      once, when the object is first active in the hierarchy (at once when added to
//                  an active object; for a scene or template being built, after the whole build,
//                  in creation order). Called whether or not the component is enabled.
//   OnActivated    after OnCreated, and whenever the component becomes active and enabled again.
//   OnStarted      once, before the first OnFrame or OnPhysicsStep, when active and enabled; at the
//                  start of the next frame (or of this frame's update, for components made in a
//                  fixed step).
//   OnPhysicsStep  every fixed step, after the physics step and its contact callbacks.
//   OnFrame        every frame, only while active and enabled (and started).
//   OnLateFrame    every frame after every OnFrame.
//   OnDeactivated  when the object or the component stops being active and enabled, and before
//                  OnDestroyed when it was.
//   OnDestroyed    once, when destroyed (at the end of the frame of Destroy, or at once for
//                  DestroyImmediate and unloads), only when OnCreated ran.
//   OnAppFocusChanged / OnAppPauseChanged / OnAppQuitting: to active and enabled components.
//   Contact hooks: after each physics step, in a stable order, to the components of the objects
//   involved; destroying objects inside them is safe.
//
// Deactivation does not cancel routines, invokes or subscriptions; destruction does (through
// destroyCancellationToken()). A hook that throws is logged with the object's path and the loop
// goes on. Inside any hook a component may add or destroy objects and components, load scenes
// and change activity; changes to the set of components take effect from the next pass.
class Component : public Object {
public:
    Component();
    ~Component() override;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    // Cancelled when this component is destroyed; bind routines and subscriptions to it.
    CancellationToken destroyCancellationToken() const { return destroyed_.Token(); }

    // Invoke by name: methods registered by the component (usually in its constructor), called after
    // a delay of scaled game time (a time scale of 0 holds them), once or repeating every `rate`
    // seconds. They keep running while the object is inactive and end with the component. An
    // unknown name is logged and ignored.
    void RegisterInvokable(std::string name, std::function<void()> method);
    void Invoke(std::string_view name, double delaySeconds);
    void InvokeRepeating(std::string_view name, double delaySeconds, double rateSeconds);
    void CancelInvoke(std::string_view name);
    void CancelInvoke();
    bool IsInvoking(std::string_view name) const;
    bool IsInvoking() const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    // Lifecycle hooks.
    virtual void OnCreated() {}
    virtual void OnStarted() {}
    virtual void OnFrame() {}
    virtual void OnLateFrame() {}
    virtual void OnPhysicsStep() {}
    virtual void OnActivated() {}
    virtual void OnDeactivated() {}
    virtual void OnDestroyed() {}
    virtual void OnAppFocusChanged(bool hasFocus) { (void)hasFocus; }
    virtual void OnAppPauseChanged(bool isPaused) { (void)isPaused; }
    virtual void OnAppQuitting() {}

    // Contact hooks.
    virtual void OnContactBegan2D(const Collision2D& collision) { (void)collision; }
    virtual void OnContactStay2D(const Collision2D& collision) { (void)collision; }
    virtual void OnContactEnded2D(const Collision2D& collision) { (void)collision; }
    virtual void OnOverlapBegan2D(Collider2D& other) { (void)other; }
    virtual void OnOverlapStay2D(Collider2D& other) { (void)other; }
    virtual void OnOverlapEnded2D(Collider2D& other) { (void)other; }
    virtual void OnJointBroken2D(Joint2D& joint) { (void)joint; }
    virtual void OnContactBegan3D(const Collision3D& collision) { (void)collision; }
    virtual void OnContactEnded3D(const Collision3D& collision) { (void)collision; }
    virtual void OnOverlapBegan3D(Collider3D& other) { (void)other; }
    virtual void OnOverlapStay3D(Collider3D& other) { (void)other; }
    virtual void OnOverlapEnded3D(Collider3D& other) { (void)other; }
    virtual void OnJointBroken3D(float breakForce) { (void)breakForce; }
    // Particles of this object's systems entered or left a trigger collider.
    virtual void OnParticleOverlap() {}
    // A pointer press landed on a collider of this object.
    virtual void OnPointerPressed() {}

private:
    friend class GameObject;
    friend class SceneManager;

    enum class Stage : uint8_t { New, Created, Destroying, Destroyed };

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool started_ = false;
    bool activeCalled_ = false;  // OnActivated ran and OnDeactivated has not yet
    Stage stage_ = Stage::New;
    int dispatchIndex_ = -1;     // slot in the scene manager's component list
    CancellationSource destroyed_;
    std::unordered_map<std::string, std::function<void()>> invokables_;
};

}  // namespace engine
