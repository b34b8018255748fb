#pragma once

#include <filesystem>

namespace Utils::Upload {

// Copies `from` to `to` through a temporary name beside `to` that is flushed and renamed into
// place, so `to` is either absent or complete, even after a crash. An existing `to` is kept
// (answers false); true when the copy was made. Throws std::filesystem::filesystem_error.
bool CopyFileSafely(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace Utils::Upload
