#pragma once

#include "engine/core/Component.h"
#include "engine/reactive/Subscription.h"
#include "foundation/localisation/IOnLocaleChangedListener.h"

// Hands every text settings value of the localisation manager (the current one first) to the
// IOnLocaleChangedListener on the same object, from creation to destruction.
class OnLocaleChangedTrigger : public engine::Component {
public:
    IOnLocaleChangedListener* localeChangedListener = nullptr;

    void OnCreated() override;
    void OnDestroyed() override;

private:
    engine::Subscription subscription_;
};
