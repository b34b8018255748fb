#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace engine {

// Whole-file reads and crash-safe whole-file replacement.
class AtomicFile {
public:
    // Replaces `path` with `data`: writes a temporary file beside it (created with `mode`), flushes it
    // to disk, renames it over `path` and flushes the folder. A crash at any moment leaves either
    // the old file or the new one, never a torn mix. Throws StorageException; the old file is then
    // untouched and the temporary file removed.
    static void WriteAll(const std::filesystem::path& path, std::string_view data, mode_t mode = 0644);

    // Removes temporary files of `path` left by writers that died mid-write (their process is gone).
    // Best effort; called by WriteAll after each replacement.
    static void RemoveStaleTemporaries(const std::filesystem::path& path);

    // The whole file; none when it does not exist. Throws StorageException when it exists but
    // cannot be read.
    static std::optional<std::string> ReadAll(const std::filesystem::path& path);

    // Flushes the folder entry of `path` (after a rename into it). Errors are ignored: the data
    // itself is already on disk.
    static void SyncParentFolder(const std::filesystem::path& path);

    // errno as text, for messages.
    static std::string ErrorText(int error);
};

}  // namespace engine
