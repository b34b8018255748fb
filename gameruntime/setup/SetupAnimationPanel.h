#pragma once

#include "engine/core/Component.h"
#include "foundation/analytics/ActivityBase.h"

#include <memory>

namespace Fizzmoor::Common {

// The panel the setup screen creates at its rule stage for a game with an intro animation. The
// screen hands it the game right after creating it, before its first frame.
class SetupAnimationPanel : public engine::Component {
public:
    std::shared_ptr<const ActivityBase> game;
};

}  // namespace Fizzmoor::Common
