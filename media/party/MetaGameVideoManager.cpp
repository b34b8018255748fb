#include "media/party/MetaGameVideoManager.h"

namespace Fizzmoor::Common {
namespace {

std::shared_ptr<MetaGameVideoManager>& Slot() {
    static std::shared_ptr<MetaGameVideoManager> manager;
    return manager;
}

}  // namespace

MetaGameVideoManager* MetaGameVideoManager::Current() { return Slot().get(); }

void MetaGameVideoManager::SetCurrent(std::shared_ptr<MetaGameVideoManager> manager) { Slot() = std::move(manager); }

}  // namespace Fizzmoor::Common
