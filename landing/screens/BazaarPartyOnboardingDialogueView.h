#pragma once

#include "foundation/messaging/AsyncMessageBroker.h"
#include "foundation/views/EmptyMessage.h"
#include "foundation/views/View.h"

namespace Fizzmoor::Common {

// The party mode's onboarding dialogue; its opener closes it on confirm.
class BazaarPartyOnboardingDialogueView : public View {
public:
    AsyncMessageBroker<EmptyMessage> didTapConfirmButton;
    void TapConfirmButton() { didTapConfirmButton.Publish({}); }
};

}  // namespace Fizzmoor::Common
