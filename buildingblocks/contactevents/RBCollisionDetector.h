#pragma once

#include "engine/core/Component.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Collision2D.h"
#include "engine/reactive/Event.h"
#include "gameruntime/definitions/ObjectLabel.h"

#include <cstdint>
#include <vector>

namespace Fizzmoor::Common {

// Filtered contact and overlap events: the other object must have an ObjectLabel holding every key
// of objectLabelsAnd and at least one of objectLabelsOr (each test only when its list is not
// empty). Overlaps count only while the other collider is enabled.
class RBCollisionDetector : public engine::Component {
public:
    enum class EventType : int32_t { Enter = 0, Exit = 1 };

    std::vector<ObjectLabel::Key> objectLabelsAnd;
    std::vector<ObjectLabel::Key> objectLabelsOr;
    engine::Event<const engine::Collision2D&> onCollisionEnter;
    engine::Event<const engine::Collision2D&> onCollisionExit;
    engine::Event<engine::Collider2D&> onTriggerEnter;
    engine::Event<engine::Collider2D&> onTriggerExit;

    bool Accepts(const engine::GameObject* other) const;

    void OnContactBegan2D(const engine::Collision2D& collision) override;
    void OnContactEnded2D(const engine::Collision2D& collision) override;
    void OnOverlapBegan2D(engine::Collider2D& other) override;
    void OnOverlapEnded2D(engine::Collider2D& other) override;
};

}  // namespace Fizzmoor::Common
