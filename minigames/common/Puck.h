#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class FeedbackPlayer;
}

namespace Fizzmoor::Common {

// An air-hockey puck; Destroy plays its destruction sequence, which removes it.
class Puck : public engine::Component {
public:
    engine::Ref<engine::FeedbackPlayer> onDestroyFeedbacks;

    void Destroy();
};

}  // namespace Fizzmoor::Common
