#pragma once

#include "foundation/messaging/AsyncMessageBroker.h"
#include "foundation/views/EmptyMessage.h"

// The privacy notice's Next tap, for its opener.
class PrivacyViewModel {
public:
    AsyncMessageBroker<EmptyMessage> onTapNext;
};
