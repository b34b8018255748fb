#pragma once

#include "platform/sharing/IGalleryService.h"
#include "platform/sharing/IShareSheet.h"

#include <functional>
#include <string>
#include <vector>

namespace platform {

// The desktop's share sheet: the file is saved into the gallery's album (the videos folder), and
// that folder is opened with xdg-open, from where the player takes the video to any program.
// Shared when the copy is saved and the folder opened; NotShared (logged) when the gallery
// refuses, the copy fails or the folder cannot be opened. The desktop names no target.
class XdgShareSheet final : public IShareSheet {
public:
    static constexpr const char* kAlbum = "Jolly Hop";

    // Starts a program with its arguments (no shell); false when it could not be started.
    using Launcher = std::function<bool(const std::vector<std::string>& argv)>;

    // The app's gallery, xdg-open and the desktop-session check.
    XdgShareSheet();
    XdgShareSheet(std::function<IGalleryService&()> gallery, Launcher launcher, std::function<bool()> inDesktopSession);

    void Share(const ShareRequest& request, Completion completion) override;

private:
    std::function<IGalleryService&()> gallery_;
    Launcher launcher_;
    std::function<bool()> inDesktopSession_;
};

}  // namespace platform
