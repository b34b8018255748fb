#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <memory>

namespace engine {
class GameObject;
}

namespace Fizzmoor::Common {
struct RBEvent;
}

namespace Fizzmoor::CatStack {

// The stack's height marker: UpdateScore (a scene event; its content is not used) moves the marker
// to the height of the highest landed cat under `catsContainer`, or to 0 when no cat has landed
// or all landed ones are below 0. x and z stay. Cats not shown (inactive) do not count.
class CalculateScore : public engine::Component {
public:
    engine::Ref<engine::GameObject> catsContainer;

    void UpdateScore(const std::shared_ptr<Common::RBEvent>& event);
    // The height UpdateScore moves the marker to.
    float HighestLandedCat() const;
};

}  // namespace Fizzmoor::CatStack
