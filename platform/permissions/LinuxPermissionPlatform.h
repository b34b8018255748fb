#pragma once

#include "platform/permissions/IPermissionPlatform.h"

namespace platform {

// Linux desktops have no runtime permission prompts: every permission counts as authorised and a
// request is granted at once.
class LinuxPermissionPlatform : public IPermissionPlatform {
public:
    bool HasUserAuthorizedPermission(const std::string& permissionName) override;
    void RequestUserPermission(const std::string& permissionName, PermissionCallbacks callbacks) override;
    GalleryPermission CheckGalleryWritePermission() override;
    void RequestGalleryWritePermission(std::function<void(bool granted)> answered) override;
};

}  // namespace platform
