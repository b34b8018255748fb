#pragma once

#include "platform/sharing/IGalleryService.h"

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// The desktop's gallery: an album is a folder inside the user's videos folder (XDG_VIDEOS_DIR of
// xdg-user-dirs, else ~/Videos). A save copies the file there atomically: into a hidden temporary
// file beside it, flushed, then renamed onto a name that is not taken ("name.mp4", then
// "name (1).mp4", ...), so an existing file is never replaced and a failed copy (a full disk)
// leaves nothing under a final name. No permission is needed: the folder is the user's own.
// The copy runs on the worker pool (inline when there is none).
class FolderGallery final : public IGalleryService {
public:
    // The desktop's videos folder, looked up at every save.
    FolderGallery();
    explicit FolderGallery(std::filesystem::path videosFolder);

    Permission SaveVideoToGallery(const std::string& filePath, const std::string& album, const std::string& fileName,
                                  SaveCompletion completion) override;
    // Free bytes for an unprivileged user (statvfs) of the videos folder, or of its nearest
    // existing parent while it does not exist yet.
    std::optional<int64_t> AvailableBytes() override;

    std::filesystem::path videosFolder() const;

    // XDG_VIDEOS_DIR from $XDG_CONFIG_HOME/user-dirs.dirs (default ~/.config), else $HOME/Videos.
    static std::filesystem::path DesktopVideosFolder();
    // The XDG_VIDEOS_DIR entry of a user-dirs.dirs text: "$HOME/..." or an absolute path;
    // nullopt when absent or malformed.
    static std::optional<std::filesystem::path> ParseVideosDir(const std::string& userDirs, const std::filesystem::path& home);

    struct CopyResult {
        std::optional<std::string> path;  // the saved copy
        std::string error;                // why there is none
    };
    // The atomic copy described above, on the calling thread. `fileName` must be a plain file name.
    static CopyResult CopyInto(const std::filesystem::path& source, const std::filesystem::path& folder,
                               const std::string& fileName);
    // A single path component that is not empty, "." or "..", without '/' or control characters.
    static bool IsPlainName(const std::string& name);

private:
    std::optional<std::filesystem::path> videosFolder_;
};

}  // namespace platform
