#pragma once

#include "engine/core/Component.h"

#include <string>

namespace Fizzmoor::Common {

// A floating fixed text: shown by the first text element among its children, drifts up 0.3 units
// over 2 s and destroys its object.
class PopText : public engine::Component {
public:
    std::string text;

    void OnStarted() override;
};

}  // namespace Fizzmoor::Common
