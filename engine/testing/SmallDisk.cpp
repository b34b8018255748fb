/*
 * Mounts a tmpfs of a chosen size on a fresh folder, so a test can fill a real file system and
 * free it again. Mount hands out an object only when the mount succeeded, and the destructor
 * therefore always has one to undo.
 */
#include "engine/testing/SmallDisk.h"

#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace engine::testing {

std::unique_ptr<SmallDisk> SmallDisk::Mount(size_t bytes, std::string& whyNot) {
    std::string pattern = (std::filesystem::temp_directory_path() / "jh-small-disk-XXXXXX").string();
    // mkdtemp writes the final name over the X's, so it needs a writable buffer with a closing
    // null.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) {
        whyNot = std::string("no folder to mount on: ") + std::strerror(errno);
        return nullptr;
    }
    std::filesystem::path folder(name.data());
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        // Taken before the folder is removed, since that call may change errno.
        whyNot = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
        std::error_code ignored;
        std::filesystem::remove(folder, ignored);
        return nullptr;
    }
    return std::unique_ptr<SmallDisk>(new SmallDisk(folder));
}

SmallDisk::~SmallDisk() {
    ::umount2(folder_.c_str(), MNT_DETACH);
    std::error_code ignored;
    std::filesystem::remove(folder_, ignored);
}

void SmallDisk::Fill() {
    // Appending lets a second Fill extend the existing filler.
    const int fd = ::open((folder_ / "filler").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    std::vector<char> block(4096, 'f');
    // Whole blocks first, then single bytes, until nothing more fits.
    for (size_t size : {block.size(), size_t{1}}) {
        while (::write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
        }
    }
    ::close(fd);
}

void SmallDisk::Free() {
    std::error_code ignored;
    std::filesystem::remove(folder_ / "filler", ignored);
}

}  // namespace engine::testing
