#pragma once

#include "platform/url/IUrlOpener.h"

#include <functional>
#include <string>
#include <vector>

namespace platform {

// The desktop's handler: `xdg-open <url>` for addresses, the desktop's settings application for
// the app's page (GNOME's "gnome-control-center applications"; other desktops have no such page).
// Only inside a graphical session (DISPLAY or WAYLAND_DISPLAY set). Programs are started directly
// (no shell), the address as one argument, and reaped by a detached waiter so the frame never
// blocks; only the addresses UrlOpener::IsOpenable accepts are passed on.
class XdgUrlOpener final : public IUrlOpener {
public:
    // Starts the program with its arguments; returns false when it could not be started.
    using Launcher = std::function<bool(const std::vector<std::string>& argv)>;

    XdgUrlOpener();
    // For tests: a launcher and a session check instead of the real ones.
    XdgUrlOpener(Launcher launcher, std::function<bool()> inDesktopSession,
                 std::function<bool(const std::string& program)> onPath);

    bool OpenUrl(const std::string& url) override;
    bool OpenAppSettings() override;

    // posix_spawnp with a detached reaper; false when spawning fails.
    static bool Spawn(const std::vector<std::string>& argv);
    static bool InDesktopSession();
    static bool IsOnPath(const std::string& program);

private:
    Launcher launcher_;
    std::function<bool()> inDesktopSession_;
    std::function<bool(const std::string&)> onPath_;
};

}  // namespace platform
