#pragma once

#include "platform/permissions/IPermissionPlatform.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

// The gallery's media picker: lets the user choose one picture or video.
class IMediaPicker {
public:
    using Permission = IPermissionPlatform::GalleryPermission;
    // The chosen file, or none when the user cancelled; called once, from any thread.
    using Completion = std::function<void(std::optional<std::string> path)>;

    virtual ~IMediaPicker() = default;

    // A pick is open.
    virtual bool IsMediaPickerBusy() const = 0;
    // Opens the picker titled `title` and answers the read permission; only when Granted does
    // `completion` follow.
    virtual Permission GetImageOrVideoFromGallery(Completion completion, const std::string& title) = 0;

    // The app's picker: the desktop's file chooser unless another was installed (tests).
    static IMediaPicker& Current();
    // Null puts the desktop's picker back.
    static void Use(std::shared_ptr<IMediaPicker> picker);
};

}  // namespace platform
