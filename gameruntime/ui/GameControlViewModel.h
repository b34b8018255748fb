#pragma once

#include "foundation/messaging/AsyncMessageBroker.h"
#include "foundation/views/EmptyMessage.h"
#include "foundation/views/ViewModel.h"

// The data of the in-game control overlay: its taps. Only onTapStopButton is published and
// listened to; the underlay's tap toggles the overlay inside the view.
class GameControlViewModel : public ViewModel {
public:
    AsyncMessageBroker<EmptyMessage> onTapStopButton;
    AsyncMessageBroker<EmptyMessage> onTapUnderlayButton;
};
