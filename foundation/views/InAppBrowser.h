#pragma once

#include <functional>
#include <string>

// Opens a web address inside the app. The platform installs the real browser; without one the
// request is only logged. Main thread.
class InAppBrowser {
public:
    using Opener = std::function<void(const std::string& url)>;

    static void OpenUrl(const std::string& url);
    // None restores the logging default.
    static void SetOpener(Opener opener);
};
