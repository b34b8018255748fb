/*
 * Subscribes the first component to the platform's link events and hands it any link the platform
 * already holds. A later copy leaves OnCreated before subscribing.
 */
#include "foundation/appstate/DeepLinkManager.h"

#include "engine/core/GameObject.h"
#include "platform/deeplink/IDeepLinkSource.h"

engine::Ref<DeepLinkManager>& DeepLinkManager::instance() {
    static engine::Ref<DeepLinkManager> registered;
    return registered;
}

void DeepLinkManager::OnCreated() {
    if (instance()) {
        engine::Destroy(&gameObject());
        return;
    }
    instance() = engine::Ref<DeepLinkManager>(this);
    registered_ = true;
    SetupDeeplinkHandling();
    engine::DontDestroyOnLoad(&gameObject());
}

void DeepLinkManager::OnDestroyed() {
    // Only the registered component added a handler, so a copy skips the removal.
    if (registered_) platform::IDeepLinkSource::Current().deepLinkActivated.RemoveOwner(this);
}

void DeepLinkManager::SetupDeeplinkHandling() {
    platform::IDeepLinkSource& source = platform::IDeepLinkSource::Current();
    source.deepLinkActivated.Add([this](const std::string& url) { onDeepLinkActivated(url); }, this);
    // A link that launched the app may precede the subscription, so the current one is delivered
    // by hand.
    if (std::string url = source.absoluteURL(); !url.empty()) onDeepLinkActivated(url);
}

bool DeepLinkManager::HasLink() const { return !platform::IDeepLinkSource::Current().absoluteURL().empty(); }

void DeepLinkManager::onDeepLinkActivated(const std::string&) {}
