#pragma once

#include "platform/deeplink/IDeepLinkSource.h"

namespace platform {

// The Linux source: the launch link comes from the app's options, later links from Activate
// (the test kit, or a developer command). Malformed links are dropped with a warning that does
// not repeat the link (it may carry tokens).
class LocalDeepLinkSource final : public IDeepLinkSource {
public:
    explicit LocalDeepLinkSource(std::string launchUrl = {});

    std::string absoluteURL() const override { return launchUrl_; }
    // Raises deepLinkActivated when `url` is well formed; returns whether it was.
    bool Activate(const std::string& url);

private:
    std::string launchUrl_;
};

}  // namespace platform
