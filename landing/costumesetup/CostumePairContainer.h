#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reactive/ReactiveProperty.h"
#include "gameruntime/definitions/Agent.h"

#include <memory>

namespace Fizzmoor::Common {

class CostumeComponent;

// A template's pair of costume parts (gloves, knee pads): a left and a right part.
class CostumePairContainer : public engine::Component {
public:
    using Flag = std::shared_ptr<engine::ReactiveProperty<bool>>;

    engine::Ref<CostumeComponent> leftCostume;
    engine::Ref<CostumeComponent> rightCostume;

    // Player and silhouette flag on the left part, then on the right part.
    void SetConfig(Agent player, const Flag& silhouetteIsReady);

    // The part follows the flag (current value first) for the part's lifetime; nothing without a flag.
    static void BindSilhouetteFlag(CostumeComponent& part, const Flag& silhouetteIsReady);
};

}  // namespace Fizzmoor::Common
