/*
 * Shares a file by saving it into the gallery's album and then opening that folder in the desktop.
 * Share answers a refused permission itself, while everything after a granted one is answered by
 * the save's callback, so the two paths never both report. Gallery, launcher and session check are
 * injected functions, and the default constructor binds them to the real desktop.
 */
#include "platform/sharing/XdgShareSheet.h"

#include "engine/base/Log.h"
#include "platform/url/XdgUrlOpener.h"

#include <filesystem>
#include <memory>

namespace platform {

namespace {
constexpr const char* kXdgShareSheetLogPrefix = "ShareSheet: ";
}

XdgShareSheet::XdgShareSheet()
    : XdgShareSheet([]() -> IGalleryService& { return IGalleryService::Current(); }, &XdgUrlOpener::Spawn,
                    &XdgUrlOpener::InDesktopSession) {}

XdgShareSheet::XdgShareSheet(std::function<IGalleryService&()> gallery, Launcher launcher,
                             std::function<bool()> inDesktopSession)
    : gallery_(std::move(gallery)), launcher_(std::move(launcher)), inDesktopSession_(std::move(inDesktopSession)) {}

void XdgShareSheet::Share(const ShareRequest& request, Completion completion) {
    // Both the save callback and the refusal branch need the completion, so copies of finish share
    // one object. An empty completion is tolerated.
    auto done = std::make_shared<Completion>(std::move(completion));
    auto finish = [done](ShareOutcome outcome) {
        if (*done) (*done)(outcome, std::nullopt);
    };
    const std::string fileName = std::filesystem::path(request.filePath).filename().string();
    // The callback may run on another thread after Share has returned, so it takes copies of these
    // members instead of capturing this.
    Launcher launcher = launcher_;
    std::function<bool()> inDesktopSession = inDesktopSession_;
    const IGalleryService::Permission permission = gallery_().SaveVideoToGallery(
        request.filePath, kAlbum, fileName,
        [finish, launcher, inDesktopSession](bool success, std::optional<std::string> path) {
            if (!success || !path) {
                finish(ShareOutcome::NotShared);
                return;
            }
            // The folder comes from the path the gallery reports, since the saved name and place
            // are the gallery's choice.
            const std::string folder = std::filesystem::path(*path).parent_path().string();
            if (!inDesktopSession()) {
                engine::LogWarning(std::string(kXdgShareSheetLogPrefix) + "no desktop session to open " + folder + "; the video is saved as " + *path);
                finish(ShareOutcome::NotShared);
                return;
            }
            if (!launcher({"xdg-open", folder})) {
                engine::LogError(std::string(kXdgShareSheetLogPrefix) + "could not start xdg-open for " + folder);
                finish(ShareOutcome::NotShared);
                return;
            }
            finish(ShareOutcome::Shared);
        });
    if (permission != IGalleryService::Permission::Granted) {
        engine::LogWarning(std::string(kXdgShareSheetLogPrefix) + "the gallery refused to save " + request.filePath);
        finish(ShareOutcome::NotShared);
    }
}

}  // namespace platform
