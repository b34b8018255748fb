/*
 * Grants whatever is asked and keeps no state, so the callbacks run before the request returns.
 */
#include "platform/permissions/LinuxPermissionPlatform.h"

namespace platform {

bool LinuxPermissionPlatform::HasUserAuthorizedPermission(const std::string&) { return true; }

void LinuxPermissionPlatform::RequestUserPermission(const std::string& permissionName, PermissionCallbacks callbacks) {
    // Calling an empty std::function throws, so the check lets callers leave this callback unset.
    if (callbacks.PermissionGranted) callbacks.PermissionGranted(permissionName);
}

IPermissionPlatform::GalleryPermission LinuxPermissionPlatform::CheckGalleryWritePermission() {
    return GalleryPermission::Granted;
}

void LinuxPermissionPlatform::RequestGalleryWritePermission(std::function<void(bool granted)> answered) {
    if (answered) answered(true);
}

}  // namespace platform
