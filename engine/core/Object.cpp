/*
 * Numbers objects from an atomic counter and marks their shared liveness block dead on
 * destruction.
 */
#include "engine/core/Object.h"

namespace engine {
namespace {
std::atomic<int> gNextInstanceId{1};
}

Object::Object()
    : instanceId_(gNextInstanceId.fetch_add(1, std::memory_order_relaxed)),
      control_(std::make_shared<detail::ObjectControl>()) {}

Object::~Object() { MarkDead(); }

}  // namespace engine
