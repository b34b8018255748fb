#pragma once

#include "platform/url/IUrlOpener.h"
#include "platform/url/UrlOpener.h"

#include <string>
#include <vector>

namespace platform {

// Test double: records what it is asked to open and opens nothing. Refuses what the desktop's
// handler would refuse.
class RecordingUrlOpener final : public IUrlOpener {
public:
    bool OpenUrl(const std::string& url) override {
        if (!UrlOpener::IsOpenable(url)) return false;
        urls.push_back(url);
        return true;
    }
    bool OpenAppSettings() override {
        ++settingsOpened;
        return true;
    }

    std::vector<std::string> urls;
    int settingsOpened = 0;
};

}  // namespace platform
