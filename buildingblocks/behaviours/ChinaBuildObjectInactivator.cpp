/*
 * Switches the listed objects off once at start if the build flag is set; empty references are
 * skipped and nothing is switched back on.
 */
#include "buildingblocks/behaviours/ChinaBuildObjectInactivator.h"

#include "foundation/config/PlatformUtils.h"

namespace Fizzmoor::Common {

void ChinaBuildObjectInactivator::OnStarted() { Apply(PlatformUtils::isChinaBuild); }

void ChinaBuildObjectInactivator::Apply(bool isChinaBuild) {
    if (!isChinaBuild) return;
    for (const auto& object : objectsDisabledInChinaBuild) {
        if (object) object->SetActive(false);
    }
}

}  // namespace Fizzmoor::Common
