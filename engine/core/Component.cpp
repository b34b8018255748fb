/*
 * Holds the parts of a component that reach its scene object or the current scene manager. Names
 * registered here map to callbacks, but the timing of invokes is left to the manager. With no
 * current manager, scheduling and cancelling do nothing and IsInvoking answers false.
 */
#include "engine/core/Component.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TypeName.h"

namespace engine {

Component::Component() = default;
Component::~Component() = default;

// These need gameObject_, which is null until the component is bound, so a derived constructor is
// too early to call them.
Transform& Component::transform() const { return gameObject_->transform(); }
const std::string& Component::name() const { return gameObject_->name(); }
const std::string& Component::tag() const { return gameObject_->tag(); }
bool Component::CompareTag(std::string_view tag) const { return gameObject_->CompareTag(tag); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    // Set before the manager is told, so it sees the new state.
    enabled_ = enabled;
    if (SceneManager* manager = SceneManager::Current()) manager->OnComponentEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && stage_ == Stage::Created && gameObject_ && gameObject_->activeInHierarchy();
}

void Component::RegisterInvokable(std::string name, std::function<void()> method) {
    invokables_[std::move(name)] = std::move(method);
}

// A rate of 0 stands for a single call.
void Component::Invoke(std::string_view name, double delaySeconds) { InvokeRepeating(name, delaySeconds, 0.0); }

void Component::InvokeRepeating(std::string_view name, double delaySeconds, double rateSeconds) {
    if (!invokables_.contains(std::string(name))) {
        LogError("Invoke: '" + TypeName(*this) + "' on '" + gameObject_->GetSceneObjectPath() + "' has no method '" +
                 std::string(name) + "'");
        return;
    }
    if (SceneManager* manager = SceneManager::Current()) {
        manager->ScheduleInvoke(*this, std::string(name), delaySeconds, rateSeconds);
    }
}

void Component::CancelInvoke(std::string_view name) {
    if (SceneManager* manager = SceneManager::Current()) manager->CancelInvokes(*this, name);
}

void Component::CancelInvoke() { CancelInvoke(std::string_view()); }

bool Component::IsInvoking(std::string_view name) const {
    SceneManager* manager = SceneManager::Current();
    // An empty name means any invoke to HasInvoke, so it is turned away here; the overload below
    // passes it on purpose.
    return manager && !name.empty() && manager->HasInvoke(*this, name);
}

bool Component::IsInvoking() const {
    SceneManager* manager = SceneManager::Current();
    return manager && manager->HasInvoke(*this, std::string_view());
}

}  // namespace engine
