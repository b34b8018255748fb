#pragma once

#include "platform/sharing/IMediaPicker.h"

#include <atomic>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The desktop's file chooser: zenity, else kdialog, started without a shell on a worker, filtered
// to pictures and videos. The chosen path is what the chooser prints; cancelling, a chooser that
// fails, and a desktop without either program (logged) answer none. One pick at a time.
class DesktopMediaPicker final : public IMediaPicker {
public:
    bool IsMediaPickerBusy() const override { return busy_->load(); }
    Permission GetImageOrVideoFromGallery(Completion completion, const std::string& title) override;

    // The chooser's command line, or none when neither program is on the PATH.
    static std::optional<std::vector<std::string>> ChooserCommand(const std::string& title);
    // Runs `argv` and answers its standard output, or none when it did not start or ended
    // unsuccessfully.
    static std::optional<std::string> RunForOutput(const std::vector<std::string>& argv);

private:
    std::shared_ptr<std::atomic<bool>> busy_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace platform
