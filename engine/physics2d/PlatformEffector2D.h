#pragma once

#include "engine/core/Component.h"

#include <cstdint>

namespace engine {

// One-way platform for the colliders of its object that are usedByEffector: a contact is kept only
// when the other collider meets the platform from within `surfaceArc` degrees around the object's
// up direction (turned by `rotationalOffset`); an arc of 0 keeps none. The choice is made when the
// contact begins and holds until it ends, so a body passing through is never pushed back out; a
// change of the settings makes the next step choose again for the contacts that are going on
// (setting the arc to 0 drops what rests on the platform). Dropped contacts are still reported,
// with enabled false.
class PlatformEffector2D : public Component {
public:
    bool useOneWay() const { return useOneWay_; }
    void SetUseOneWay(bool use);
    float surfaceArc() const { return surfaceArc_; }
    void SetSurfaceArc(float degrees);
    float rotationalOffset() const { return rotationalOffset_; }
    void SetRotationalOffset(float degrees);

private:
    friend class PhysicsWorld2D;

    // Makes the world choose again for the contacts going on, waking the bodies resting here.
    void Changed();

    bool useOneWay_ = true;
    float surfaceArc_ = 180.0f;
    float rotationalOffset_ = 0.0f;
    uint64_t version_ = 1;  // bumped by every change
};

}  // namespace engine
