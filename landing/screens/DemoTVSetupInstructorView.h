#pragma once

#include "foundation/messaging/AsyncMessageBroker.h"
#include "foundation/views/EmptyMessage.h"
#include "foundation/views/View.h"

namespace Fizzmoor::Common {

// The hint before a demo match: learn more, ignore, or don't show again.
class DemoTVSetupInstructorView : public View {
public:
    AsyncMessageBroker<EmptyMessage> didTapLearnMoreButton;
    AsyncMessageBroker<EmptyMessage> didTapIgnoreButton;
    AsyncMessageBroker<EmptyMessage> didTapSuppressMessage;

    void TapLearnMoreButton() { didTapLearnMoreButton.Publish({}); }
    void TapIgnoreButton() { didTapIgnoreButton.Publish({}); }
    void TapSuppressMessage() { didTapSuppressMessage.Publish({}); }
};

}  // namespace Fizzmoor::Common
