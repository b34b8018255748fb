#pragma once

#include "engine/anim/FeedbackPlayer.h"
#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Fizzmoor::Common {

// Plays a destruction effect before an end phase removes its object. Main thread.
class Destructible : public engine::Component {
public:
    engine::Ref<engine::FeedbackPlayer> onDestroy;

    // Plays onDestroy at the object's position with intensity 1; completes when it has finished
    // (at once without effects).
    engine::Task<void> SignalDestroy();
};

}  // namespace Fizzmoor::Common
