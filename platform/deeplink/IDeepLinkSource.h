#pragma once

#include "engine/reactive/Event.h"

#include <memory>
#include <string>
#include <string_view>

namespace platform {

// The platform's deep-link activation: the link the app was launched with and the links that
// reach the running app. Main thread only; deepLinkActivated is raised on the main thread.
class IDeepLinkSource {
public:
    virtual ~IDeepLinkSource() = default;

    // Empty when the app was not launched through a link.
    virtual std::string absoluteURL() const = 0;
    engine::Event<const std::string&> deepLinkActivated;

    // A link is "scheme:rest" with a letter-led scheme, a non-empty rest, at most 2048 bytes and
    // no spaces or control characters.
    static bool IsWellFormed(std::string_view url);

    // The process-wide source; a local one without a launch link until another is set.
    static IDeepLinkSource& Current();
    static void SetCurrent(std::shared_ptr<IDeepLinkSource> source);
};

}  // namespace platform
