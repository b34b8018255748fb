/*
 * Chooses the login service callers get: the one installed with SetCurrent, or a built-in one made
 * on first use.
 */
#include "landing/loading/IGameBackendLoginService.h"

#include "landing/loading/ParseGameBackendLoginService.h"

namespace Fizzmoor::Common {
namespace {

std::shared_ptr<IGameBackendLoginService>& IGameBackendLoginServiceSlot() {
    static std::shared_ptr<IGameBackendLoginService> slot;
    return slot;
}

}  // namespace

IGameBackendLoginService& IGameBackendLoginService::Current() {
    if (IGameBackendLoginServiceSlot()) return *IGameBackendLoginServiceSlot();
    static ParseGameBackendLoginService service;
    return service;
}

void IGameBackendLoginService::SetCurrent(std::shared_ptr<IGameBackendLoginService> service) {
    // A reference taken earlier from Current does not keep a replaced service alive, so fetch it
    // again after a swap.
    IGameBackendLoginServiceSlot() = std::move(service);
}

}  // namespace Fizzmoor::Common
