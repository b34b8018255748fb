/*
 * Drives component lifecycles and scene changes from frame-loop hooks. A component moves through
 * the stages New, Created, Destroying and Destroyed: adding it registers it for dispatch,
 * activation queues its start, and the per-frame passes visit it once started. Destroys and scene
 * operations requested during a frame wait in queues that the end-of-frame hooks work through,
 * destroys first, then loads and unloads, then freeing. Dead objects stay in the grave vectors
 * until Reap, so raw pointers held by a running pass stay valid. Component and object queues hold
 * Ref handles, tested before use because their targets may die while waiting.
 */
#include "engine/core/SceneManager.h"

#include "engine/base/FailureReport.h"
#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeName.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace engine {
namespace {

SceneManager* gSceneManagerCurrent = nullptr;

// Process-wide, so builders and start-up hooks outlive any one SceneManager. The transparent
// std::less<> lets IsRegistered look up a string_view without building a std::string.
struct Registry {
    std::map<std::string, SceneManager::Builder, std::less<>> builders;
    std::vector<std::pair<std::string, std::function<void()>>> beforeFirstScene;
    std::vector<std::pair<std::string, std::function<void()>>> afterFirstScene;
};

// The function-local static is built on first use, so registering from another file's static
// initializer works whatever the initialization order.
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

// An exception is logged and the loop moves on, so one failing hook does not keep the later ones
// from running.
void RunStartupHooks(const std::vector<std::pair<std::string, std::function<void()>>>& hooks, const char* when) {
    for (const auto& [name, hook] : hooks) {
        try {
            hook();
        } catch (const std::exception& error) {
            LogError(std::string("Start-up hook '") + name + "' (" + when + ") failed: " + error.what());
        } catch (...) {
            LogError(std::string("Start-up hook '") + name + "' (" + when + ") failed");
        }
    }
}

}  // namespace

// Order values sequence the work within a phase: in Update, starts run at -10, OnFrame at 0 and
// invokes at 50; at the end of the frame, destroys run at 100, scene operations at 200 and freeing
// at 1000. The ids are kept because the lambdas capture this and must be removed before the
// manager goes.
SceneManager::SceneManager(FrameLoop& loop) : loop_(loop) {
    gSceneManagerCurrent = this;
    hooks_.push_back(loop_.AddHook(FramePhase::FrameStart, 100, "scenes.start", [this] { RunPendingStarts(); }));
    hooks_.push_back(loop_.AddHook(FramePhase::FixedStep, kPhysicsStepOrder, "scenes.physicsStep", [this] { RunPhysicsStep(); }));
    hooks_.push_back(loop_.AddHook(FramePhase::Update, kFrameOrder - 10, "scenes.start", [this] { RunPendingStarts(); }));
    hooks_.push_back(loop_.AddHook(FramePhase::Update, kFrameOrder, "scenes.frame", [this] { RunFrame(); }));
    hooks_.push_back(loop_.AddHook(FramePhase::Update, kInvokeOrder, "scenes.invoke", [this] { RunInvokes(); }));
    hooks_.push_back(loop_.AddHook(FramePhase::LateUpdate, kFrameOrder, "scenes.lateFrame", [this] { RunLateFrame(); }));
    hooks_.push_back(loop_.AddHook(FramePhase::EndOfFrame, kDestroyOrder, "scenes.destroy", [this] { RunDestroys(); }));
    hooks_.push_back(loop_.AddHook(FramePhase::EndOfFrame, kSceneLoadOrder, "scenes.load", [this] { RunSceneOperations(); }));
    hooks_.push_back(loop_.AddHook(FramePhase::EndOfFrame, kReapOrder, "scenes.free", [this] { Reap(); }));
}

SceneManager::~SceneManager() {
    UnloadAll();
    for (int hook : hooks_) loop_.RemoveHook(hook);
    if (gSceneManagerCurrent == this) gSceneManagerCurrent = nullptr;
}

SceneManager* SceneManager::Current() { return gSceneManagerCurrent; }

void SceneManager::RegisterScene(std::string name, Builder builder) {
    TheRegistry().builders[std::move(name)] = std::move(builder);
}

bool SceneManager::IsRegistered(std::string_view name) {
    const auto& builders = TheRegistry().builders;
    return builders.find(name) != builders.end();
}

std::vector<std::string> SceneManager::RegisteredScenes() {
    std::vector<std::string> names;
    for (const auto& [name, builder] : TheRegistry().builders) names.push_back(name);
    return names;
}

void SceneManager::AddBeforeFirstSceneHook(std::string name, std::function<void()> hook) {
    TheRegistry().beforeFirstScene.emplace_back(std::move(name), std::move(hook));
}

void SceneManager::AddAfterFirstSceneLoadedHook(std::string name, std::function<void()> hook) {
    TheRegistry().afterFirstScene.emplace_back(std::move(name), std::move(hook));
}

void SceneManager::RemoveStartupHooks(std::string_view name) {
    auto named = [name](const auto& entry) { return entry.first == name; };
    std::erase_if(TheRegistry().beforeFirstScene, named);
    std::erase_if(TheRegistry().afterFirstScene, named);
}

void SceneManager::RunBeforeFirstSceneHooks() { RunStartupHooks(TheRegistry().beforeFirstScene, "before the first scene"); }

// ---- hooks -------------------------------------------------------------------------------------

void SceneManager::CallHook(Component& component, const char* hookName, const std::function<void()>& hook) {
    // Exceptions stop here, so a failing hook cannot break off the pass or lifecycle step that
    // called it; the caller carries on as if the hook had returned.
    try {
        hook();
    } catch (const std::exception& error) {
        LogError(std::string(hookName) + " of " + TypeName(component) + " on '" +
                 component.gameObject().GetSceneObjectPath() + "' failed: " + error.what());
    } catch (...) {
        LogError(std::string(hookName) + " of " + TypeName(component) + " on '" +
                 component.gameObject().GetSceneObjectPath() + "' failed with an unknown exception");
    }
}

// New counts as findable, since a component on an inactive object stays New until that object is
// activated. The component's own enabled flag is not consulted.
bool SceneManager::Findable(const Component& component, bool includeInactive) {
    if (component.stage_ != Component::Stage::New && component.stage_ != Component::Stage::Created) return false;
    if (component.gameObject_->IsDestroying()) return false;
    return includeInactive || component.gameObject_->activeInHierarchy();
}

void SceneManager::Register(Component& component) {
    // The index lets FinishDestroy null this slot without a search; Reap renumbers it after
    // compacting.
    component.dispatchIndex_ = static_cast<int>(components_.size());
    components_.push_back(&component);
}

void SceneManager::OnComponentAdded(Component& component) {
    Register(component);
    // During a build, creation waits for EndBuild, so OnCreated sees the finished hierarchy rather
    // than a half-built one.
    if (buildDepth_ > 0) {
        buildQueue_.emplace_back(&component);
        return;
    }
    if (component.gameObject().activeInHierarchy()) Create(component);
}

void SceneManager::Create(Component& component) {
    if (component.stage_ != Component::Stage::New) return;
    // Set before the hook, so a nested call, such as OnCreated toggling its object, cannot create
    // the component twice.
    component.stage_ = Component::Stage::Created;
    CallHook(component, "OnCreated", [&] { component.OnCreated(); });
    // OnCreated may have destroyed or disabled the component or deactivated its object, so the
    // conditions are read after it.
    if (component.stage_ == Component::Stage::Created && component.enabled_ &&
        component.gameObject().activeInHierarchy()) {
        Activate(component);
    }
}

// activeCalled_ pairs the hooks: OnDeactivated runs only after an OnActivated, and neither runs
// twice in a row. The flag flips before the hook, so a re-entrant call returns at once.
void SceneManager::Activate(Component& component) {
    if (component.activeCalled_) return;
    component.activeCalled_ = true;
    CallHook(component, "OnActivated", [&] { component.OnActivated(); });
    // Queued rather than started here, so OnStarted waits for RunPendingStarts. A component
    // toggled off and on before starting can be queued twice; the started_ test there drops the
    // repeat.
    if (!component.started_) startQueue_.emplace_back(&component);
}

void SceneManager::Deactivate(Component& component) {
    if (!component.activeCalled_) return;
    component.activeCalled_ = false;
    CallHook(component, "OnDeactivated", [&] { component.OnDeactivated(); });
}

void SceneManager::OnBecameActive(GameObject& object) {
    // Index loop: hooks may add components to this object.
    for (size_t i = 0; i < object.components_.size(); ++i) {
        Component& component = *object.components_[i];
        if (component.stage_ == Component::Stage::New) {
            if (buildDepth_ == 0) Create(component);
        } else if (component.stage_ == Component::Stage::Created && component.enabled_) {
            Activate(component);
        }
        // A hook may have switched the object off; going on would run OnActivated on an inactive
        // object.
        if (!object.activeInHierarchy_) return;
    }
}

void SceneManager::OnBecameInactive(GameObject& object) {
    for (size_t i = 0; i < object.components_.size(); ++i) {
        Component& component = *object.components_[i];
        if (component.stage_ == Component::Stage::Created) Deactivate(component);
        // Stop if a hook switched the object back on, so the remaining components keep their
        // active state.
        if (object.activeInHierarchy_) return;
    }
}

void SceneManager::OnComponentEnabledChanged(Component& component) {
    if (component.stage_ != Component::Stage::Created) return;
    if (component.enabled_ && component.gameObject().activeInHierarchy()) {
        Activate(component);
    } else if (!component.enabled_) {
        Deactivate(component);
    }
}

void SceneManager::EndBuild() {
    // Builds nest, and only the outermost end drains the queue: from a depth of 2, the first
    // EndBuild lowers it to 1 and returns, the second reaches 0 and creates the components.
    if (--buildDepth_ > 0) return;
    std::vector<Ref<Component>> queue;
    queue.swap(buildQueue_);
    for (const Ref<Component>& ref : queue) {
        Component* component = ref.get();
        // Components on inactive objects leave the queue still New; OnBecameActive creates them
        // later.
        if (component && component->gameObject().activeInHierarchy()) Create(*component);
    }
}

// ---- per-frame dispatch -------------------------------------------------------------------------

void SceneManager::RunPendingStarts() {
    // OnStarted may activate more components; they start in the same pass.
    for (size_t round = 0; round < 16 && !startQueue_.empty(); ++round) {
        // The swap leaves startQueue_ empty to collect components activated by OnStarted. What
        // remains after 16 rounds waits for the next call, so a chain of activations cannot hang
        // the frame.
        std::vector<Ref<Component>> queue;
        queue.swap(startQueue_);
        for (const Ref<Component>& ref : queue) {
            Component* component = ref.get();
            if (!component || component->started_) continue;
            if (!component->isActiveAndEnabled()) continue;  // queued again when activated
            component->started_ = true;
            CallHook(*component, "OnStarted", [component] { component->OnStarted(); });
        }
    }
}

namespace {
inline bool Runs(const Component* component) {
    return component && component->isActiveAndEnabled();
}
}  // namespace

// Calls `hook` on every started, active and enabled component, in creation order. Components
// added during the pass are not visited until the next one.
template <void (Component::*Hook)()>
void SceneManager::Dispatch(const char* hookName) {
    for (size_t i = 0, count = components_.size(); i < count; ++i) {
        Component* component = components_[i];
        if (!Runs(component) || !component->started_) continue;
        try {
            (component->*Hook)();
        } catch (...) {
            // Rethrows the exception being handled inside CallHook, which logs it. The direct call
            // above avoids building a std::function per component when nothing throws.
            CallHook(*component, hookName, [] { throw; });
        }
    }
}

void SceneManager::RunFrame() { Dispatch<&Component::OnFrame>("OnFrame"); }

void SceneManager::RunLateFrame() { Dispatch<&Component::OnLateFrame>("OnLateFrame"); }

void SceneManager::RunPhysicsStep() {
    // Starts run first because Dispatch skips components that have not started; one activated
    // since the last pass can then join this step.
    RunPendingStarts();
    Dispatch<&Component::OnPhysicsStep>("OnPhysicsStep");
}

// ---- invokes and destruction --------------------------------------------------------------------

void SceneManager::ScheduleInvoke(Component& component, std::string name, double delay, double rate) {
    auto invoke = std::make_shared<PendingInvoke>();
    invoke->target = Ref<Component>(&component);
    invoke->name = std::move(name);
    invoke->due = loop_.state().time + std::max(0.0, delay);
    invoke->rate = rate;
    invoke->sequence = invokeSequence_++;
    invokes_.push_back(std::move(invoke));
}

void SceneManager::CancelInvokes(const Component& component, std::string_view name) {
    for (auto& invoke : invokes_) {
        // Only marks the entry: RunInvokes may be walking its list, and it checks the mark before
        // calling. An empty name cancels every invoke of the component.
        if (invoke->target.get() == &component && (name.empty() || invoke->name == name)) invoke->cancelled = true;
    }
}

bool SceneManager::HasInvoke(const Component& component, std::string_view name) const {
    for (const auto& invoke : invokes_) {
        if (!invoke->cancelled && invoke->target.get() == &component && (name.empty() || invoke->name == name)) return true;
    }
    return false;
}

void SceneManager::RunInvokes() {
    const double now = loop_.state().time;

    std::vector<PendingDestroy> later;
    std::vector<PendingDestroy> delayed;
    delayed.swap(destroys_);
    for (PendingDestroy& pending : delayed) {
        if (!pending.target) continue;
        // A due destroy only moves to destroyNow_, so the object lives until the end-of-frame
        // pass. Requested at time 10 with a delay of 2, it is due at 12, and the first pass with
        // now at 12 or more moves it.
        if (pending.due <= now) {
            destroyNow_.push_back(pending.target);
        } else {
            later.push_back(std::move(pending));
        }
    }
    for (PendingDestroy& pending : destroys_) later.push_back(std::move(pending));
    destroys_.swap(later);

    std::vector<std::shared_ptr<PendingInvoke>> due;
    for (const auto& invoke : invokes_) {
        // Collected as shared pointers before any call, so a callback can schedule or cancel
        // invokes without disturbing this walk; newly scheduled ones wait for the next pass.
        if (!invoke->cancelled && invoke->target && invoke->due <= now) due.push_back(invoke);
    }
    std::sort(due.begin(), due.end(), [](const auto& a, const auto& b) {
        return a->due != b->due ? a->due < b->due : a->sequence < b->sequence;
    });
    for (const auto& invoke : due) {
        Component* target = invoke->target.get();
        if (invoke->cancelled || !target) continue;
        // Rescheduled or retired before the call, so the callback can cancel its own repeat. A
        // repeat fires once per pass: due at 1.0 with a rate of 0.5 and now at 2.2, it runs once,
        // moves to 1.5, and is due again in the next pass.
        if (invoke->rate > 0.0) {
            invoke->due += invoke->rate;
        } else {
            invoke->cancelled = true;
        }
        auto method = target->invokables_.find(invoke->name);
        if (method == target->invokables_.end()) continue;
        // Copied so the function stays alive if the callback changes invokables_.
        std::function<void()> call = method->second;
        CallHook(*target, invoke->name.c_str(), call);
    }
    std::erase_if(invokes_, [](const auto& invoke) { return invoke->cancelled || !invoke->target; });
}

void SceneManager::RequestDestroy(Object& object, double delaySeconds) {
    if (delaySeconds > 0.0) {
        destroys_.push_back({Ref<Object>(&object), loop_.state().time + delaySeconds});
    } else {
        destroyNow_.emplace_back(&object);
    }
}

void SceneManager::DestroyNow(Object& object) {
    if (!object.IsAlive()) return;
    if (auto* gameObject = dynamic_cast<GameObject*>(&object)) {
        FinishDestroy(*gameObject);
    } else if (auto* component = dynamic_cast<Component*>(&object)) {
        FinishDestroy(*component, true);
    }
}

void SceneManager::RunDestroys() {
    // OnDestroyed may destroy more; bounded so a hook that keeps destroying cannot hang the frame.
    for (int round = 0; round < 16 && !destroyNow_.empty(); ++round) {
        // Requests made by hooks go into the emptied destroyNow_ and form the next round; what is
        // left after 16 rounds waits for a later frame.
        std::vector<Ref<Object>> queue;
        queue.swap(destroyNow_);
        for (const Ref<Object>& ref : queue) {
            if (Object* object = ref.get()) DestroyNow(*object);
        }
    }
}

void SceneManager::FinishDestroy(Component& component, bool detach) {
    if (component.stage_ == Component::Stage::Destroying || component.stage_ == Component::Stage::Destroyed) return;
    bool created = component.stage_ == Component::Stage::Created;
    if (created) Deactivate(component);
    component.stage_ = Component::Stage::Destroying;
    // A component that was still New gets neither OnDeactivated nor OnDestroyed, matching the
    // OnCreated it did not receive.
    if (created) CallHook(component, "OnDestroyed", [&] { component.OnDestroyed(); });
    component.destroyed_.Cancel();
    component.stage_ = Component::Stage::Destroyed;
    component.MarkDead();
    if (component.dispatchIndex_ >= 0 && static_cast<size_t>(component.dispatchIndex_) < components_.size() &&
        components_[component.dispatchIndex_] == &component) {
        // The slot is nulled, not erased, so indices held by a running Dispatch stay right; Reap
        // closes the gap.
        components_[component.dispatchIndex_] = nullptr;
        ++nullSlots_;
    }
    component.dispatchIndex_ = -1;
    if (detach) {
        auto& owned = component.gameObject_->components_;
        for (auto it = owned.begin(); it != owned.end(); ++it) {
            if (it->get() == &component) {
                // Parked rather than freed, because the component may be the one whose hook is
                // running.
                graveComponents_.push_back(std::move(*it));
                owned.erase(it);
                break;
            }
        }
    }
}

// Works in steps over the whole subtree: mark and collect it, deactivate its components, destroy
// them, then move the objects to the grave. Finishing one step before the next means the subtree's
// components have been deactivated before the first OnDestroyed runs.
void SceneManager::FinishDestroy(GameObject& object) {
    if (object.destroying_) return;
    std::vector<GameObject*> subtree;
    std::vector<GameObject*> stack{&object};
    while (!stack.empty()) {
        GameObject* current = stack.back();
        stack.pop_back();
        if (current->destroying_) continue;
        current->destroying_ = true;
        subtree.push_back(current);
        const auto& children = current->transform().children();
        // Children go on the stack in reverse so the first is popped first: an object A with
        // children B and C gives the order A, B, C.
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(&(*it)->gameObject());
    }
    for (GameObject* current : subtree) {
        for (size_t i = 0; i < current->components_.size(); ++i) {
            Component& component = *current->components_[i];
            if (component.stage_ == Component::Stage::Created) Deactivate(component);
        }
    }
    for (GameObject* current : subtree) {
        // detach is false: the components stay in the vector this loop walks by index and are
        // freed with their object.
        for (size_t i = 0; i < current->components_.size(); ++i) FinishDestroy(*current->components_[i], false);
    }
    Transform* parent = object.transform().parent();
    if (parent) {
        // Only the top object is unlinked from a surviving parent; the other parents in the
        // subtree die with it.
        std::erase(const_cast<std::vector<Transform*>&>(parent->children()), &object.transform());
    }
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        GameObject* current = *it;
        current->MarkDead();
        Scene* scene = current->scene_;
        std::unique_ptr<GameObject> owned = scene->Release(current);
        current->transform_.DetachForDestroy();
        if (owned) graveObjects_.push_back(std::move(owned));
    }
}

// ---- scenes -------------------------------------------------------------------------------------

SceneLoadOperation SceneManager::LoadSceneAsync(std::string name, LoadSceneMode mode, bool allowActivation) {
    auto op = std::make_shared<SceneLoadOperation::State>();
    op->name = std::move(name);
    op->mode = mode;
    op->allowActivation = allowActivation;
    op->manager = this;
    if (!IsRegistered(op->name)) {
        op->error = "scene '" + op->name + "' is not registered";
        LogError("SceneManager: " + op->error);
        op->done = true;
        op->completion.SetException(std::make_exception_ptr(std::runtime_error(op->error)));
        return SceneLoadOperation(op);
    }
    operations_.push_back(op);
    return SceneLoadOperation(op);
}

SceneLoadOperation SceneManager::UnloadSceneAsync(std::string name) {
    auto op = std::make_shared<SceneLoadOperation::State>();
    op->name = std::move(name);
    op->unload = true;
    op->manager = this;
    // The name is looked up when the unload is carried out, so a scene loaded by an earlier queued
    // operation can be found.
    operations_.push_back(op);
    return SceneLoadOperation(op);
}

void SceneManager::RunSceneOperations() {
    // Further rounds pick up operations requested by builders and hooks in this one, up to 8
    // rounds per call. A round that meets only held-back loads carries nothing out and ends the
    // loop.
    for (int round = 0; round < 8; ++round) {
        std::vector<std::shared_ptr<SceneLoadOperation::State>> ops;
        ops.swap(operations_);
        bool progressed = false;
        for (const auto& op : ops) {
            // A hook that called WaitForCompletion may already have carried this one out.
            if (op->done) continue;
            if (!op->unload && !op->allowActivation) {
                op->progress = 0.9f;
                operations_.push_back(op);
                continue;
            }
            Carry(op);
            progressed = true;
        }
        if (!progressed) break;
    }
}

void SceneManager::Carry(const std::shared_ptr<SceneLoadOperation::State>& op) {
    if (op->done) return;
    std::erase(operations_, op);
    if (op->unload) {
        CarryUnload(op);
    } else {
        CarryLoad(op);
    }
}

void SceneManager::CarryLoad(const std::shared_ptr<SceneLoadOperation::State>& op) {
    const auto& builders = TheRegistry().builders;
    auto builder = builders.find(op->name);
    if (builder == builders.end()) {
        op->error = "scene '" + op->name + "' is not registered";
        LogError("SceneManager: " + op->error);
    } else {
        // Unloaded scenes stay in memory until the frame ends, so `previous` is safe to report.
        Scene* previous = active_;
        if (op->mode == LoadSceneMode::Single) {
            std::vector<Scene*> old;
            for (const auto& scene : scenes_) old.push_back(scene.get());
            for (Scene* scene : old) DestroyScene(*scene);
        }
        std::unique_ptr<Scene> owned(new Scene(op->name, nextHandle_++));
        Scene* scene = owned.get();
        scenes_.push_back(std::move(owned));
        // Set before building, so the builder and creation hooks already see the new scene as
        // active. An additive load takes over only when there is no active scene.
        if (op->mode == LoadSceneMode::Single || !active_) active_ = scene;
        BeginBuild();
        try {
            builder->second(*scene);
        } catch (const std::exception& error) {
            op->error = "building scene '" + op->name + "' failed: " + error.what();
        } catch (...) {
            op->error = "building scene '" + op->name + "' failed";
        }
        // Outside the try block, so it also runs after a throwing builder and keeps buildDepth_
        // balanced. In that case the scene stays loaded with what was built so far.
        EndBuild();
        if (!op->error.empty()) LogError("SceneManager: " + op->error);
        op->scene = scene;
        sceneLoaded.Invoke(scene, op->mode);
        // A sceneLoaded handler may have made another scene active; SetActiveScene has then raised
        // the event itself.
        if (active_ == scene) activeSceneChanged.Invoke(previous, active_);
        if (!firstSceneLoaded_) {
            firstSceneLoaded_ = true;
            RunStartupHooks(TheRegistry().afterFirstScene, "after the first scene loaded");
        }
    }
    op->progress = 1.0f;
    // Set before the completion, so code resumed by it finds the operation finished.
    op->done = true;
    if (op->error.empty()) {
        op->completion.SetResult();
    } else {
        op->completion.SetException(std::make_exception_ptr(std::runtime_error(op->error)));
    }
}

void SceneManager::CarryUnload(const std::shared_ptr<SceneLoadOperation::State>& op) {
    Scene* scene = GetSceneByName(op->name);
    if (!scene) {
        op->error = "scene '" + op->name + "' is not loaded";
        LogError("SceneManager: cannot unload: " + op->error);
    } else {
        DestroyScene(*scene);
    }
    op->progress = 1.0f;
    op->done = true;
    if (op->error.empty()) {
        op->completion.SetResult();
    } else {
        op->completion.SetException(std::make_exception_ptr(std::runtime_error(op->error)));
    }
}

void SceneManager::DestroyScene(Scene& scene) {
    std::vector<GameObject*> roots = scene.roots_;
    for (GameObject* root : roots) FinishDestroy(*root);
    scene.loaded_ = false;
    std::string name = scene.name_;
    std::unique_ptr<Scene> owned;
    for (auto it = scenes_.begin(); it != scenes_.end(); ++it) {
        if (it->get() == &scene) {
            owned = std::move(*it);
            scenes_.erase(it);
            break;
        }
    }
    Scene* previous = active_;
    if (active_ == &scene) active_ = scenes_.empty() ? nullptr : scenes_.front().get();
    // Kept until Reap, since event handlers and callers may still hold the pointer.
    if (owned) graveScenes_.push_back(std::move(owned));
    sceneUnloaded.Invoke(name);
    // Losing the last scene leaves active_ null and raises no event.
    if (active_ != previous && active_) activeSceneChanged.Invoke(previous, active_);
}

bool SceneManager::SetActiveScene(Scene* scene) {
    if (!scene || !scene->loaded_) return false;
    if (scene == active_) return true;
    // The kept scene is loaded too but is not in scenes_, so it is refused here.
    bool known = std::any_of(scenes_.begin(), scenes_.end(), [&](const auto& s) { return s.get() == scene; });
    if (!known) return false;
    Scene* previous = active_;
    active_ = scene;
    activeSceneChanged.Invoke(previous, active_);
    return true;
}

Scene* SceneManager::GetSceneByName(std::string_view name) const {
    for (const auto& scene : scenes_) {
        if (scene->name_ == name) return scene.get();
    }
    return nullptr;
}

Scene* SceneManager::GetSceneAt(int index) const {
    if (index < 0 || index >= sceneCount()) return nullptr;
    return scenes_[index].get();
}

Scene& SceneManager::keptScene() {
    if (!kept_) kept_.reset(new Scene(kKeptSceneName, nextHandle_++));
    return *kept_;
}

void SceneManager::KeepAcrossLoads(GameObject& object) {
    Scene& kept = keptScene();
    if (object.scene() == &kept) return;
    // Unlisted first, while object.scene() still gives the old scene.
    object.scene()->RemoveRoot(&object);
    object.scene()->TransferSubtree(&object, kept);
    kept.AddRoot(&object);
}

std::vector<Scene*> SceneManager::AllScenes() const {
    std::vector<Scene*> out;
    for (const auto& scene : scenes_) out.push_back(scene.get());
    if (kept_) out.push_back(kept_.get());
    return out;
}

// ---- app hooks ----------------------------------------------------------------------------------

void SceneManager::BroadcastAppFocus(bool hasFocus) {
    // Unlike Dispatch, the app broadcasts do not test started_, so a component can get an app hook
    // before its OnStarted.
    for (size_t i = 0, count = components_.size(); i < count; ++i) {
        Component* component = components_[i];
        if (Runs(component)) CallHook(*component, "OnAppFocusChanged", [&] { component->OnAppFocusChanged(hasFocus); });
    }
}

void SceneManager::BroadcastAppPause(bool isPaused) {
    for (size_t i = 0, count = components_.size(); i < count; ++i) {
        Component* component = components_[i];
        if (Runs(component)) CallHook(*component, "OnAppPauseChanged", [&] { component->OnAppPauseChanged(isPaused); });
    }
}

void SceneManager::BroadcastAppQuitting() {
    for (size_t i = 0, count = components_.size(); i < count; ++i) {
        Component* component = components_[i];
        if (Runs(component)) CallHook(*component, "OnAppQuitting", [&] { component->OnAppQuitting(); });
    }
}

// ---- teardown and freeing -----------------------------------------------------------------------

void SceneManager::UnloadAll() {
    std::vector<Scene*> all;
    for (const auto& scene : scenes_) all.push_back(scene.get());
    for (Scene* scene : all) DestroyScene(*scene);
    // Moving kept_ to the grave leaves it null, so a later keptScene() call makes a fresh scene.
    if (kept_) {
        std::vector<GameObject*> roots = kept_->roots_;
        for (GameObject* root : roots) FinishDestroy(*root);
        graveScenes_.push_back(std::move(kept_));
    }
    // Cleared after the hooks above, which may have queued more work.
    operations_.clear();
    invokes_.clear();
    destroys_.clear();
    destroyNow_.clear();
    Reap();
}

// Must not run inside a component hook or dispatch pass, because it frees parked objects and
// shifts indices.
void SceneManager::Reap() {
    graveComponents_.clear();
    graveObjects_.clear();
    graveScenes_.clear();
    if (nullSlots_ > 0) {
        // Compacting keeps creation order but moves entries, so the stored indices must be
        // rewritten: with slots A, null, B, the entry B moves from index 2 to 1.
        std::erase(components_, nullptr);
        for (size_t i = 0; i < components_.size(); ++i) components_[i]->dispatchIndex_ = static_cast<int>(i);
        nullSlots_ = 0;
    }
}

int SceneManager::ComponentCount() const { return static_cast<int>(components_.size() - nullSlots_); }

}  // namespace engine
