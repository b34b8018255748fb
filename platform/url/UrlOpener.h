#pragma once

#include "platform/url/IUrlOpener.h"

#include <memory>
#include <string>

namespace platform {

// The app's one system URL handler, as the engine's "open URL" call: the desktop's
// (XdgUrlOpener) unless another was installed (tests install a recording one). Main thread.
class UrlOpener {
public:
    static IUrlOpener& Current();
    // Null puts the desktop's handler back.
    static void Use(std::shared_ptr<IUrlOpener> opener);

    // Whether `url` is an address the app hands to the system: "http://", "https://" or "mailto:"
    // followed by something, with no control characters or spaces.
    static bool IsOpenable(const std::string& url);

    static bool OpenUrl(const std::string& url) { return Current().OpenUrl(url); }
    static bool OpenAppSettings() { return Current().OpenAppSettings(); }
};

}  // namespace platform
