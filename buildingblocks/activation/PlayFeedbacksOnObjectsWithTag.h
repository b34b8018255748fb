#pragma once

#include "engine/core/Component.h"

#include <string>

namespace Fizzmoor::Common {

// FindAndPlayFeedbacks: every active scene object with objectTag that has a feedback player
// plays it.
class PlayFeedbacksOnObjectsWithTag : public engine::Component {
public:
    std::string objectTag;

    void FindAndPlayFeedbacks();
};

}  // namespace Fizzmoor::Common
