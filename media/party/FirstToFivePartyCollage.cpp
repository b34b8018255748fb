#include "media/party/FirstToFivePartyCollage.h"

namespace Fizzmoor::Common {
namespace {

std::shared_ptr<FirstToFivePartyCollage>& Slot() {
    static std::shared_ptr<FirstToFivePartyCollage> collage;
    return collage;
}

}  // namespace

FirstToFivePartyCollage* FirstToFivePartyCollage::Current() { return Slot().get(); }

void FirstToFivePartyCollage::SetCurrent(std::shared_ptr<FirstToFivePartyCollage> collage) {
    Slot() = std::move(collage);
}

}  // namespace Fizzmoor::Common
