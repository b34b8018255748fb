#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

namespace engine::testing {

// A small file system of its own (tmpfs) mounted on a fresh folder, for tests of what a full disk
// does to a store. Mounting needs the right to mount (root in CI); where it is missing, Mount
// answers none with the reason and the test uses its fault-injecting stand-in instead. Unmounted
// and removed when dropped.
class SmallDisk {
public:
    static std::unique_ptr<SmallDisk> Mount(size_t bytes, std::string& whyNot);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    const std::filesystem::path& folder() const { return folder_; }
    // Fills the disk with one file ("filler") until a write fails for want of space.
    void Fill();
    // Removes the filler.
    void Free();

private:
    explicit SmallDisk(std::filesystem::path folder) : folder_(std::move(folder)) {}
    std::filesystem::path folder_;
};

}  // namespace engine::testing
