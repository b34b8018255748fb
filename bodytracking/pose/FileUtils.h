#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Lumo {

struct FileUtils {
    // The whole file. A path that is not rooted is taken under the streaming-assets folder.
    // A file that cannot be read gives no bytes (logged as a warning).
    static std::vector<std::uint8_t> LoadFile(const std::string& path);
    // True for "jar:file:" paths and absolute paths.
    static bool IsPathRooted(const std::string& path);
    // <streaming assets>/mlModels/<fileName>
    static std::string ModelPath(const std::string& fileName);
};

}  // namespace Lumo
