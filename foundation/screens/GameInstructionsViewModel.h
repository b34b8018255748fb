#pragma once

#include "engine/reactive/ReactiveProperty.h"
#include "foundation/analytics/ActivityBase.h"
#include "foundation/messaging/AsyncMessageBroker.h"
#include "foundation/views/EmptyMessage.h"
#include "foundation/views/ViewModel.h"

// The instructions screen's data: the game it explains and the two taps for the opener.
class GameInstructionsViewModel : public ViewModel {
public:
    explicit GameInstructionsViewModel(ActivityBase activityBase) : activityBase(std::move(activityBase)) {}

    engine::ReactiveProperty<ActivityBase> activityBase;
    AsyncMessageBroker<EmptyMessage> onTapPlay;
    AsyncMessageBroker<EmptyMessage> onTapClose;
};
