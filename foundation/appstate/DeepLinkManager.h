#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reactive/ReactiveProperty.h"
#include "foundation/analytics/ActivityBase.h"

#include <string>
#include <vector>

// Listens to the platform's deep-link activation for the whole process. The first instance
// registers itself and survives scene loads; later copies destroy their object. Main thread only.
class DeepLinkManager : public engine::Component {
public:
    // The registered component; empty before the first one and once it is destroyed.
    static engine::Ref<DeepLinkManager>& instance();

    // Set in the scene; not read by the app.
    std::string deeplinkURL;
    std::vector<engine::Object*> deepLinkedAssets;
    // Nothing assigns or reads it yet.
    engine::ReactiveProperty<const ActivityBase*> onGameLandingScreen{nullptr};

    void OnCreated() override;
    void OnDestroyed() override;

    void SetupDeeplinkHandling();
    bool HasLink() const;
    // Accepts a link that opened or reached the app; it has no further effect yet.
    virtual void onDeepLinkActivated(const std::string& url);

private:
    bool registered_ = false;
};
