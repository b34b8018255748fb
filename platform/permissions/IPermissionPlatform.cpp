/*
 * Makes the Linux implementation the default, with a new instance for each call.
 */
#include "platform/permissions/IPermissionPlatform.h"

#include "platform/permissions/LinuxPermissionPlatform.h"

namespace platform {

std::shared_ptr<IPermissionPlatform> IPermissionPlatform::CreateDefault() {
    return std::make_shared<LinuxPermissionPlatform>();
}

}  // namespace platform
