#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoadOperation.h"
#include "engine/reactive/Event.h"
#include "engine/time/FrameLoop.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Component;
class GameObject;

// Scenes, and the per-frame dispatch of component hooks. One per engine; main thread only.
//
// Frame hooks it adds to the loop: FrameStart (pending OnStarted), FixedStep (OnPhysicsStep, after
// the physics systems), Update (pending OnStarted, OnFrame, then invokes and delayed destroys),
// LateUpdate (OnLateFrame), EndOfFrame (destroys, then scene loads and unloads, then freeing).
class SceneManager {
public:
    using Builder = std::function<void(Scene&)>;

    static constexpr int kFrameOrder = 0;
    static constexpr int kInvokeOrder = 50;
    static constexpr int kPhysicsStepOrder = 100;
    static constexpr int kDestroyOrder = 100;
    static constexpr int kSceneLoadOrder = 200;
    static constexpr int kReapOrder = 1000;
    static constexpr const char* kKeptSceneName = "DontDestroyOnLoad";

    explicit SceneManager(FrameLoop& loop);
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    static SceneManager* Current();

    // Moves a root object (and its subtree) into the kept scene.
    void KeepAcrossLoads(GameObject& object);

    // Scene builders, process-wide, registered by name before they are loaded.
    static void RegisterScene(std::string name, Builder builder);
    static bool IsRegistered(std::string_view name);
    static std::vector<std::string> RegisteredScenes();

    // Start-up hooks, process-wide: run by the engine before the first scene loads, and once after
    // it has loaded (after its creation hooks).
    static void AddBeforeFirstSceneHook(std::string name, std::function<void()> hook);
    static void AddAfterFirstSceneLoadedHook(std::string name, std::function<void()> hook);
    // Removes the start-up hooks of that name.
    static void RemoveStartupHooks(std::string_view name);
    void RunBeforeFirstSceneHooks();

    // Requests a load, carried out at the end of this frame. An unregistered name fails the
    // operation with a logged error; nothing else changes.
    SceneLoadOperation LoadSceneAsync(std::string name, LoadSceneMode mode = LoadSceneMode::Single,
                                      bool allowActivation = true);
    SceneLoadOperation LoadScene(std::string name, LoadSceneMode mode = LoadSceneMode::Single) {
        return LoadSceneAsync(std::move(name), mode);
    }
    // Unloads the first loaded scene of that name (destroying its objects) at the end of the frame.
    SceneLoadOperation UnloadSceneAsync(std::string name);

    Scene* GetActiveScene() const { return active_; }
    bool SetActiveScene(Scene* scene);
    Scene* GetSceneByName(std::string_view name) const;
    int sceneCount() const { return static_cast<int>(scenes_.size()); }
    Scene* GetSceneAt(int index) const;
    // The scene of kept objects; made on first use, never unloaded, not counted in sceneCount.
    Scene& keptScene();

    // Raised with (previous, next) active scene; previous may be nullptr.
    Event<Scene*, Scene*> activeSceneChanged;
    Event<Scene*, LoadSceneMode> sceneLoaded;
    Event<const std::string&> sceneUnloaded;

    // Every live component of a type, in creation order, across loaded scenes (and the kept
    // scene). Components of inactive objects only with `includeInactive`.
    template <class T>
    std::vector<T*> FindAll(bool includeInactive) const {
        std::vector<T*> out;
        for (Component* component : components_) {
            if (!component) continue;
            if (auto* typed = dynamic_cast<T*>(component); typed && Findable(*component, includeInactive)) {
                out.push_back(typed);
            }
        }
        return out;
    }
    template <class T>
    T* FindFirst(bool includeInactive) const {
        for (Component* component : components_) {
            if (!component) continue;
            if (auto* typed = dynamic_cast<T*>(component); typed && Findable(*component, includeInactive)) return typed;
        }
        return nullptr;
    }
    std::vector<Scene*> AllScenes() const;

    // Sends the app hooks to active and enabled components.
    void BroadcastAppFocus(bool hasFocus);
    void BroadcastAppPause(bool isPaused);
    void BroadcastAppQuitting();

    // Destroys every scene, the kept one included, with their hooks; frees everything.
    void UnloadAll();

    // Calls `hook` on `component`, logging an exception with the object's path.
    static void CallHook(Component& component, const char* hookName, const std::function<void()>& hook);

    // Used by GameObject, Component, Destroy and Instantiate.
    void OnComponentAdded(Component& component);
    void OnBecameActive(GameObject& object);
    void OnBecameInactive(GameObject& object);
    void OnComponentEnabledChanged(Component& component);
    void RequestDestroy(Object& object, double delaySeconds);
    void DestroyNow(Object& object);
    void BeginBuild() { ++buildDepth_; }
    void EndBuild();
    void ScheduleInvoke(Component& component, std::string name, double delay, double rate);
    void CancelInvokes(const Component& component, std::string_view name);
    bool HasInvoke(const Component& component, std::string_view name) const;
    int ComponentCount() const;

private:
    friend class SceneLoadOperation;

    struct PendingInvoke {
        Ref<Component> target;
        std::string name;
        double due;
        double rate;
        int64_t sequence;
        bool cancelled = false;
    };
    struct PendingDestroy {
        Ref<Object> target;
        double due;
    };

    static bool Findable(const Component& component, bool includeInactive);

    void RunPendingStarts();
    template <void (Component::*Hook)()>
    void Dispatch(const char* hookName);
    void RunFrame();
    void RunLateFrame();
    void RunPhysicsStep();
    void RunInvokes();
    void RunDestroys();
    void RunSceneOperations();
    void Reap();

    void Carry(const std::shared_ptr<SceneLoadOperation::State>& op);
    void CarryLoad(const std::shared_ptr<SceneLoadOperation::State>& op);
    void CarryUnload(const std::shared_ptr<SceneLoadOperation::State>& op);
    void DestroyScene(Scene& scene);
    void Create(Component& component);
    void Activate(Component& component);
    void Deactivate(Component& component);
    void FinishDestroy(GameObject& object);
    void FinishDestroy(Component& component, bool detach);
    void Register(Component& component);

    FrameLoop& loop_;
    std::vector<int> hooks_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    std::unique_ptr<Scene> kept_;
    Scene* active_ = nullptr;
    int nextHandle_ = 1;

    // All live components in creation order; destroyed ones leave a null slot until Reap.
    std::vector<Component*> components_;
    size_t nullSlots_ = 0;
    std::vector<Ref<Component>> startQueue_;
    std::vector<Ref<Component>> buildQueue_;
    int buildDepth_ = 0;

    std::vector<std::shared_ptr<PendingInvoke>> invokes_;
    int64_t invokeSequence_ = 0;
    std::vector<PendingDestroy> destroys_;
    std::vector<Ref<Object>> destroyNow_;
    std::vector<std::shared_ptr<SceneLoadOperation::State>> operations_;

    // Destroyed objects and unloaded scenes, freed at the end of the frame.
    std::vector<std::unique_ptr<GameObject>> graveObjects_;
    std::vector<std::unique_ptr<Component>> graveComponents_;
    std::vector<std::unique_ptr<Scene>> graveScenes_;
    bool firstSceneLoaded_ = false;
};

// FindObjectOfType and friends over the current scene manager.
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    SceneManager* manager = SceneManager::Current();
    return manager ? manager->FindFirst<T>(includeInactive) : nullptr;
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    SceneManager* manager = SceneManager::Current();
    return manager ? manager->FindAll<T>(includeInactive) : std::vector<T*>{};
}

}  // namespace engine
