#pragma once

#include "foundation/messaging/AsyncMessageBroker.h"
#include "foundation/views/EmptyMessage.h"
#include "foundation/views/View.h"

namespace Fizzmoor::Common {

// The thank-you screen of the coming-soon tile's e-mail survey; its own back button publishes.
class BetaEmailSurveySubmittedView : public View {
public:
    AsyncMessageBroker<EmptyMessage> onBackPressed;
    void DidTapBackButton() { onBackPressed.Publish({}); }
};

}  // namespace Fizzmoor::Common
