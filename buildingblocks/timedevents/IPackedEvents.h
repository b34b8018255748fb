#pragma once

namespace Fizzmoor::Common {

// A packet of scene-bound events fired together, with a limit on how often.
class IPackedEvents {
public:
    virtual ~IPackedEvents() = default;
    // Tests whether a firing may happen now and, when it may, books it (count, next time).
    virtual bool allowedToTrigger() = 0;
    virtual void FireEvents(bool forceTriggering) = 0;
};

}  // namespace Fizzmoor::Common
