#pragma once

#include "platform/sharing/ShareOutcome.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

// What is handed to the share sheet: one file and the texts that may go with it.
struct ShareRequest {
    std::string filePath;
    std::optional<std::string> mimeType;
    std::optional<std::string> subject;
    std::optional<std::string> title;
    std::optional<std::string> link;
    std::optional<std::string> text;
};

// The system's share sheet. Main thread.
class IShareSheet {
public:
    // The outcome and the target the player chose (none when the platform names none).
    using Completion = std::function<void(ShareOutcome outcome, std::optional<std::string> target)>;

    virtual ~IShareSheet() = default;

    // Opens the sheet; `completion` is called once, from any thread, when it has closed.
    virtual void Share(const ShareRequest& request, Completion completion) = 0;

    // The app's share sheet: the desktop's unless another was installed (tests).
    static IShareSheet& Current();
    // Null puts the desktop's back.
    static void Use(std::shared_ptr<IShareSheet> sheet);
};

}  // namespace platform
