/*
 * Keeps the process-wide gateway in one slot guarded by a mutex. Current fills an empty slot with
 * the Parse gateway, so a null passed to SetCurrent takes effect at the next Current call.
 */
#include "gameruntime/sessions/SessionGateway.h"

#include "gameruntime/sessions/ParseSessionGateway.h"

#include <mutex>

namespace Fizzmoor::Common {
namespace {

std::mutex& GatewayMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<SessionGateway>& Slot() {
    static std::shared_ptr<SessionGateway> gateway;
    return gateway;
}

}  // namespace

SessionGateway& SessionGateway::Current() {
    std::lock_guard lock(GatewayMutex());
    auto& slot = Slot();
    if (!slot) slot = std::make_shared<ParseSessionGateway>();
    // The caller gets no ownership and must not keep the reference past a SetCurrent.
    return *slot;
}

void SessionGateway::SetCurrent(std::shared_ptr<SessionGateway> gateway) {
    std::lock_guard lock(GatewayMutex());
    Slot() = std::move(gateway);
}

}  // namespace Fizzmoor::Common
