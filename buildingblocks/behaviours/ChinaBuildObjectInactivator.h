#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

#include <vector>

namespace Fizzmoor::Common {

// Hides the listed objects at its start in the China edition (PlatformUtils::isChinaBuild).
class ChinaBuildObjectInactivator : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> objectsDisabledInChinaBuild;

    // For the edition given; OnStarted passes the build's own.
    void Apply(bool isChinaBuild);

    void OnStarted() override;
};

}  // namespace Fizzmoor::Common
