/*
 * Copies a file so that its final name appears only once the data has been flushed. The data goes
 * to a hidden temporary file in the target folder, is synced, and then gets its final name through
 * a hard link. On failure the temporary file is removed and the error passed on.
 */
#include "media/upload/CopyFileSafely.h"

#include <atomic>
#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace Utils::Upload {
namespace fs = std::filesystem;
namespace {

// With the process id, keeps temporary names apart across threads and processes: "a.mp4" in
// process 123 gives ".a.mp4.part-123-0", then "-1".
std::atomic<unsigned> gCounter{0};

[[noreturn]] void Throw(const std::string& what, const fs::path& a, const fs::path& b, int error) {
    throw fs::filesystem_error(what, a, b, std::error_code(error, std::generic_category()));
}

}  // namespace

bool CopyFileSafely(const fs::path& from, const fs::path& to) {
    if (fs::exists(to)) return false;
    const fs::path temporary = to.parent_path() / ("." + to.filename().string() + ".part-" + std::to_string(::getpid()) +
                                                   "-" + std::to_string(gCounter.fetch_add(1)));
    try {
        fs::copy_file(from, temporary, fs::copy_options::overwrite_existing);
        const int fd = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) Throw("cannot open the copy", temporary, from, errno);
        const int synced = ::fsync(fd);
        // Saved at once, since close() may overwrite errno.
        const int error = errno;
        ::close(fd);
        if (synced != 0) Throw("cannot flush the copy", temporary, from, error);
        // link() fails when `to` appeared meanwhile, so an existing file is never replaced.
        if (::link(temporary.c_str(), to.c_str()) != 0) {
            const int linkError = errno;
            fs::remove(temporary);
            if (linkError == EEXIST) return false;
            Throw("cannot place the copy", temporary, to, linkError);
        }
        // Both names refer to the same data by now, so this drops only the temporary one.
        fs::remove(temporary);
    } catch (...) {
        std::error_code ignored;
        // The error_code form does not throw on a failed removal, so the original error is the one
        // rethrown.
        fs::remove(temporary, ignored);
        throw;
    }
    return true;
}

}  // namespace Utils::Upload
