/*
 * Finds the listener at creation, then starts a separate Deliver task for each settings value
 * published. Without a listener or a manager there is no subscription, and disposing the empty one
 * at destruction is still the normal path.
 */
#include "foundation/localisation/OnLocaleChangedTrigger.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace {

// Takes both parameters by value because the coroutine can outlive the callback whose arguments
// they came from.
engine::Task<void> Deliver(engine::Ref<OnLocaleChangedTrigger> trigger, LocalizationManager::TextSettingsPtr settings) {
    if (!trigger || !trigger->localeChangedListener) co_return;
    engine::Task<void> update = trigger->localeChangedListener->UpdateLocalizedStrings(std::move(settings));
    co_await update;
}

}  // namespace

void OnLocaleChangedTrigger::OnCreated() {
    localeChangedListener = gameObject().GetComponent<IOnLocaleChangedListener>();
    if (!localeChangedListener) {
        engine::LogError("No implementation of IOnLocaleChangedListener found. Returning early...");
        return;
    }
    LocalizationManager* manager = LocalizationManager::Instance();
    if (!manager) return;
    subscription_ = manager->currentSettings.Subscribe(
        [self = engine::Ref<OnLocaleChangedTrigger>(this)](const LocalizationManager::TextSettingsPtr& settings) {
            // Null is the value before the first language is applied, so there is nothing to
            // deliver yet.
            if (self && settings) Deliver(self, settings).Forget("OnLocaleChangedTrigger.UpdateLocalizedStrings");
        });
}

void OnLocaleChangedTrigger::OnDestroyed() { subscription_.Dispose(); }
