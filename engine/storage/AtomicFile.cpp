/*
 * A file is replaced by filling a temporary one beside it and renaming that over the target, so
 * readers of the path see whole contents. The order is fixed: write, flush, close, rename, flush
 * the folder, and last clear leftovers of dead writers. Temporary names carry the process id,
 * which is how the clean-up later tells whether a writer still lives. Reading is a plain loop to
 * the end of the file.
 */
#include "engine/storage/AtomicFile.h"

#include "engine/storage/FileDescriptor.h"
#include "engine/storage/StorageException.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <signal.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace {

// Tells apart writers within one process, for instance two threads saving the same path; the
// process id tells processes apart.
std::atomic<unsigned> temporaryCounter{0};

}  // namespace

std::string AtomicFile::ErrorText(int error) { return std::strerror(error); }

void AtomicFile::WriteAll(const std::filesystem::path& path, std::string_view data, mode_t mode) {
    // The temporary file stays in the target's folder because rename is atomic only within one
    // file system. For "a.txt" the name could be "a.txt.tmp-412-0".
    std::filesystem::path temporary = path;
    temporary += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(temporaryCounter.fetch_add(1));

    // O_EXCL makes an existing file an error, so two writers can never share one temporary.
    FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (fd.get() < 0) {
        throw StorageException("cannot create '" + temporary.string() + "': " + ErrorText(errno));
    }
    auto fail = [&](const std::string& what) {
        // Saved first, since close and unlink may overwrite errno.
        int error = errno;
        ::close(fd.release());
        ::unlink(temporary.c_str());
        throw StorageException(what + " '" + temporary.string() + "': " + ErrorText(error));
    };
    // The umask may have narrowed `mode`; never widen it, but make sure it is exactly `mode`.
    if (::fchmod(fd.get(), mode) != 0) fail("cannot set the mode of");
    const char* cursor = data.data();
    size_t left = data.size();
    // write may take fewer bytes than asked, so the rest is offered again until none is left.
    while (left > 0) {
        ssize_t written = ::write(fd.get(), cursor, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            fail("cannot write");
        }
        cursor += written;
        left -= static_cast<size_t>(written);
    }
    // Must come before the rename: otherwise a crash could leave the new name pointing at data
    // that never reached the disk.
    if (::fsync(fd.get()) != 0) fail("cannot flush");
    // The descriptor is released even if close fails, so the destructor does not close the same
    // number twice.
    if (::close(fd.release()) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        throw StorageException("cannot close '" + temporary.string() + "': " + ErrorText(error));
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        throw StorageException("cannot replace '" + path.string() + "': " + ErrorText(error));
    }
    SyncParentFolder(path);
    RemoveStaleTemporaries(path);
}

void AtomicFile::RemoveStaleTemporaries(const std::filesystem::path& path) {
    const std::string prefix = path.filename().string() + ".tmp-";
    std::error_code error;
    // A bare file name has no parent path, and its temporaries are in the current folder.
    std::filesystem::directory_iterator entries(path.parent_path().empty() ? "." : path.parent_path(), error);
    if (error) return;
    for (const auto& entry : entries) {
        std::string name = entry.path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        char* end = nullptr;
        long pid = std::strtol(name.c_str() + prefix.size(), &end, 10);
        // Skips names that do not continue with a positive process id and a dash. Zero and
        // negative ids would address process groups in the kill below, which sends signal 0 to
        // test for existence.
        if (pid <= 0 || end == nullptr || *end != '-') continue;
        // Only a writer whose process no longer exists has certainly stopped writing.
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            std::error_code ignored;
            std::filesystem::remove(entry.path(), ignored);
        }
    }
}

std::optional<std::string> AtomicFile::ReadAll(const std::filesystem::path& path) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        // Absence is an ordinary answer here, distinct from an empty file, which gives an empty
        // string.
        if (errno == ENOENT) return std::nullopt;
        throw StorageException("cannot open '" + path.string() + "': " + ErrorText(errno));
    }
    std::string data;
    char buffer[65536];
    for (;;) {
        ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw StorageException("cannot read '" + path.string() + "': " + ErrorText(errno));
        }
        if (got == 0) break;
        data.append(buffer, static_cast<size_t>(got));
    }
    return data;
}

void AtomicFile::SyncParentFolder(const std::filesystem::path& path) {
    std::filesystem::path parent = path.parent_path();
    if (parent.empty()) parent = ".";
    // The rename is an entry in the folder, so it is the folder that has to be flushed.
    int fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace engine
