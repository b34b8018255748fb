#pragma once

#include <string>

namespace platform {

// The operating system's handler for addresses ("https:", "mailto:") and for this app's page in
// the system settings. Calls return at once; the handler runs on its own. Main thread.
class IUrlOpener {
public:
    virtual ~IUrlOpener() = default;
    // True when the address was handed to the system; false (with a logged reason) otherwise.
    virtual bool OpenUrl(const std::string& url) = 0;
    // Opens the system's settings page for this app, where the desktop has one. False (logged)
    // when there is none.
    virtual bool OpenAppSettings() = 0;
};

}  // namespace platform
