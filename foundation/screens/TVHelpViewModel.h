#pragma once

#include "foundation/messaging/AsyncMessageBroker.h"
#include "foundation/views/EmptyMessage.h"

// The TV help screen's taps, for its opener.
class TVHelpViewModel {
public:
    AsyncMessageBroker<EmptyMessage> onTapClose;
    AsyncMessageBroker<EmptyMessage> onTapViewProducts;
};
