/*
 * Saves a video by copying it into an album folder under the user's videos folder.
 * SaveVideoToGallery checks the album name and runs CopyInto on the worker pool, or on the calling
 * thread when there is none. CopyInto writes to a hidden temporary file, flushes it and only then
 * gives it its final name without replacing an existing file, so a half-written video does not
 * appear under that name. The videos folder is the one given at construction, or else comes from
 * the desktop's user-dirs settings.
 */
#include "platform/sharing/FolderGallery.h"

#include "engine/async/WorkerPool.h"
#include "engine/base/Log.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFolderGalleryLogPrefix = "Gallery: ";

std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

bool WriteAll(int fd, const char* data, size_t size) {
    // write may take fewer bytes than asked, so the loop goes on from where it stopped; an
    // interrupted call is repeated.
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

std::string TemporaryName(const std::string& fileName) {
    // One generator per thread, so jobs on several workers need no lock to draw names.
    static thread_local std::mt19937_64 random{std::random_device{}()};
    std::ostringstream name;
    // For clip.mp4 this gives a name like .clip.mp4.part-3fa9; the leading dot hides it from
    // ordinary listings.
    name << '.' << fileName << ".part-" << std::hex << random();
    return name.str();
}

// Moves `from` onto `to` unless `to` exists; errno EEXIST when it does.
bool RenameNoReplace(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // Only these two errors mean the call or its flag is unsupported. Others, EEXIST among them,
    // go back to the caller through errno.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without the flag: a hard link fails on an existing name just the same.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
}

// Flushes the directory entry, so that the new name as well as the data can survive a power loss.
// It is best effort: a failure is not reported.
void SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

FolderGallery::FolderGallery() = default;

FolderGallery::FolderGallery(fs::path videosFolder) : videosFolder_(std::move(videosFolder)) {}

// Without a fixed folder the settings are looked up on each call, so a change by the user takes
// effect without a restart.
fs::path FolderGallery::videosFolder() const { return videosFolder_ ? *videosFolder_ : DesktopVideosFolder(); }

// Accepts a name that stays a single path component: no separator, no dot entries, no control
// characters. Bytes of 0x80 and above pass, so UTF-8 names work.
bool FolderGallery::IsPlainName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (unsigned char c : name) {
        if (c == '/' || c < 0x20 || c == 0x7f) return false;
    }
    return true;
}

std::optional<fs::path> FolderGallery::ParseVideosDir(const std::string& userDirs, const fs::path& home) {
    std::istringstream lines(userDirs);
    std::string line;
    // Overwritten by each later valid entry, so the last one in the text wins; malformed lines
    // leave it as it was.
    std::optional<fs::path> found;
    while (std::getline(lines, line)) {
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        constexpr std::string_view key = "XDG_VIDEOS_DIR=";
        if (line.compare(start, key.size(), key) != 0) continue;
        std::string value = line.substr(start + key.size());
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r')) value.pop_back();
        // The value must stand in double quotes; the size check keeps a lone quote from counting
        // as both.
        if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
        value = value.substr(1, value.size() - 2);
        if (value == "$HOME") {
            found = home;
        } else if (value.rfind("$HOME/", 0) == 0) {
            if (home.empty()) continue;
            // "$HOME/Clips" becomes home / "Clips". The slash is cut off too, because appending an
            // absolute path would replace home.
            found = home / value.substr(6);
        } else if (!value.empty() && value.front() == '/') {
            found = fs::path(value);
        }
    }
    return found;
}

fs::path FolderGallery::DesktopVideosFolder() {
    const char* homeText = std::getenv("HOME");
    const fs::path home = homeText && *homeText ? fs::path(homeText) : fs::path();
    const char* configText = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as the base directory rules require.
    const fs::path config = configText && *configText && configText[0] == '/' ? fs::path(configText) : home / ".config";
    std::ifstream file(config / "user-dirs.dirs");
    if (file) {
        std::stringstream text;
        text << file.rdbuf();
        if (std::optional<fs::path> videos = ParseVideosDir(text.str(), home)) return *videos;
    }
    return home / "Videos";
}

FolderGallery::CopyResult FolderGallery::CopyInto(const fs::path& source, const fs::path& folder, const std::string& fileName) {
    if (!IsPlainName(fileName)) return {std::nullopt, "refused the file name '" + fileName + "'"};
    // The source is opened before the folder is made, so a missing source leaves no empty album
    // behind.
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return {std::nullopt, Errno("cannot read " + source.string())};
    std::error_code folderError;
    fs::create_directories(folder, folderError);
    if (folderError || !fs::is_directory(folder)) {
        ::close(in);
        return {std::nullopt, "cannot create the folder " + folder.string() + ": " +
                                  (folderError ? folderError.message() : std::string("not a folder"))};
    }
    // It lies in the target folder because a rename can't cross file systems.
    const fs::path temporary = folder / TemporaryName(fileName);
    // O_EXCL makes the open fail on an existing file, so another job's temporary is never written
    // over.
    const int out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0) {
        ::close(in);
        return {std::nullopt, Errno("cannot create " + temporary.string())};
    }
    std::string error;
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            error = Errno("cannot read " + source.string());
            break;
        }
        if (got == 0) break;
        if (!WriteAll(out, buffer.data(), static_cast<size_t>(got))) {
            error = Errno("cannot write " + temporary.string());
            break;
        }
    }
    ::close(in);
    // Flushed before the rename, so the final name does not reach the disk ahead of the contents.
    if (error.empty() && ::fsync(out) != 0) error = Errno("cannot flush " + temporary.string());
    // Some file systems report a failed write only at close. An earlier error is kept, being
    // nearer the cause.
    if (::close(out) != 0 && error.empty()) error = Errno("cannot close " + temporary.string());
    if (!error.empty()) {
        ::unlink(temporary.c_str());
        return {std::nullopt, error};
    }
    const fs::path name(fileName);
    const std::string stem = name.stem().string();
    const std::string extension = name.extension().string();
    // Tries clip.mp4, then clip (1).mp4 up to clip (999).mp4. The rename itself is the test for a
    // free name, so two jobs saving the same name can't both take it.
    for (int n = 0; n < 1000; ++n) {
        const fs::path target = folder / (n == 0 ? fileName : stem + " (" + std::to_string(n) + ")" + extension);
        if (RenameNoReplace(temporary, target)) {
            SyncFolder(folder);
            return {target.string(), {}};
        }
        // Only a taken name is worth another try; a different error would come back for the next
        // name too.
        if (errno != EEXIST) {
            error = Errno("cannot rename onto " + target.string());
            break;
        }
    }
    if (error.empty()) error = "no free name for " + fileName + " in " + folder.string();
    ::unlink(temporary.c_str());
    return {std::nullopt, error};
}

IGalleryService::Permission FolderGallery::SaveVideoToGallery(const std::string& filePath, const std::string& album,
                                                              const std::string& fileName, SaveCompletion completion) {
    // An empty path marks a refused album name; the job then reports the failure through the
    // completion like any other.
    const fs::path folder = IsPlainName(album) ? videosFolder() / album : fs::path();
    auto copy = [filePath, folder, album, fileName, completion = std::move(completion)] {
        CopyResult result = folder.empty() ? CopyResult{std::nullopt, "refused the album name '" + album + "'"}
                                           : CopyInto(filePath, folder, fileName);
        if (result.path) {
            engine::LogInfo(std::string(kFolderGalleryLogPrefix) + "saved " + *result.path);
        } else {
            engine::LogError(std::string(kFolderGalleryLogPrefix) + "could not save " + filePath + ": " + result.error);
        }
        if (completion) completion(result.path.has_value(), result.path);
    };
    if (engine::WorkerPool* pool = engine::WorkerPool::Current()) {
        pool->Post(std::move(copy));
    } else {
        copy();
    }
    // Says nothing about the copy, whose outcome goes to the log and the completion.
    return Permission::Granted;
}

std::optional<int64_t> FolderGallery::AvailableBytes() {
    fs::path probe = videosFolder();
    std::error_code ignored;
    // statvfs needs an existing path, and the videos folder may not exist before the first save,
    // so the nearest existing parent is asked.
    while (!probe.empty() && !fs::exists(probe, ignored)) {
        // The root is its own parent; without this check the loop could run forever.
        if (probe == probe.parent_path()) break;
        probe = probe.parent_path();
    }
    struct statvfs info {};
    if (probe.empty() || ::statvfs(probe.c_str(), &info) != 0) {
        engine::LogError(std::string(kFolderGalleryLogPrefix) + Errno("cannot read the free space of " + probe.string()));
        return std::nullopt;
    }
    // f_bavail counts the blocks open to unprivileged users, in units of f_frsize. Widening before
    // multiplying avoids overflow where those fields are 32 bits wide.
    return static_cast<int64_t>(info.f_bavail) * static_cast<int64_t>(info.f_frsize);
}

}  // namespace platform
