#include "landing/loading/IGameBackendLoginService.h"

#include "landing/loading/ParseGameBackendLoginService.h"

namespace Fizzmoor::Common {
namespace {

std::shared_ptr<IGameBackendLoginService>& Slot() {
    static std::shared_ptr<IGameBackendLoginService> slot;
    return slot;
}

}  // namespace

IGameBackendLoginService& IGameBackendLoginService::Current() {
    if (Slot()) return *Slot();
    static ParseGameBackendLoginService service;
    return service;
}

void IGameBackendLoginService::SetCurrent(std::shared_ptr<IGameBackendLoginService> service) {
    Slot() = std::move(service);
}

}  // namespace Fizzmoor::Common
