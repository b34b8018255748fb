#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "foundation/messaging/AsyncMessageBroker.h"

namespace Fizzmoor::Common {

// Announcements of spawned scene objects: spawn managers publish each object they make, the
// particle collider assigner listens. Shared by shared pointer. Main thread.
class ObjectSpawnChannel {
public:
    // A weak handle: a listener that keeps it sees the object gone once destroyed.
    AsyncMessageBroker<engine::Ref<engine::GameObject>> didSpawnObject;
};

}  // namespace Fizzmoor::Common
