#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {

// The device's runtime permissions and the photo gallery's write permission. Answers are delivered
// on the main thread: at once inside the call, or later from the main thread's frame.
class IPermissionPlatform {
public:
    // What a permission request can answer; each callback gets the permission name.
    struct PermissionCallbacks {
        std::function<void(const std::string& permissionName)> PermissionGranted;
        std::function<void(const std::string& permissionName)> PermissionDenied;
        std::function<void(const std::string& permissionName)> PermissionDeniedAndDontAskAgain;
    };

    enum class GalleryPermission { Denied, Granted, ShouldAsk };

    virtual ~IPermissionPlatform() = default;

    virtual bool HasUserAuthorizedPermission(const std::string& permissionName) = 0;
    // Asks the user; calls at most one callback, possibly never (the request is left unanswered).
    virtual void RequestUserPermission(const std::string& permissionName, PermissionCallbacks callbacks) = 0;

    virtual GalleryPermission CheckGalleryWritePermission() = 0;
    // Asks the user for gallery write access; `answered` gets whether it was granted.
    virtual void RequestGalleryWritePermission(std::function<void(bool granted)> answered) = 0;

    // The platform of this device: Linux has no runtime permissions.
    static std::shared_ptr<IPermissionPlatform> CreateDefault();
};

}  // namespace platform
