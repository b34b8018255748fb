#pragma once

#include "engine/core/Component.h"

namespace Fizzmoor::VadoZedo {

// A 3D boundary that sends back what hits it: a 3D body whose contact with it begins has its
// velocity reversed. It does not act on the 2D junk. Main thread.
class ReflectingBoundary : public engine::Component {
public:
    void OnContactBegan3D(const engine::Collision3D& collision) override;
};

}  // namespace Fizzmoor::VadoZedo
