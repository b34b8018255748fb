/*
 * Resolves model and asset paths and reads whole files as bytes. Failures are reported as an empty
 * vector, which an empty file also gives, though without a warning.
 */
#include "bodytracking/pose/FileUtils.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/base/Log.h"
#include "engine/storage/AppPaths.h"

namespace Lumo {

bool FileUtils::IsPathRooted(const std::string& path) {
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    return path.rfind("jar:file:", 0) == 0 || std::filesystem::path(path).is_absolute();
}

std::string FileUtils::ModelPath(const std::string& fileName) {
    // The result stays relative; LoadFile adds the streaming-assets folder.
    return (std::filesystem::path("mlModels") / fileName).string();
}

std::vector<std::uint8_t> FileUtils::LoadFile(const std::string& path) {
    std::filesystem::path full = path;
    if (!IsPathRooted(path)) {
        try {
            full = engine::AppPaths::StreamingAssetsPath() / path;
        } catch (const std::exception& e) {
            engine::LogWarning(std::string("FileUtils: no streaming-assets folder for ") + path + ": " + e.what());
            return {};
        }
    }
    std::ifstream file(full, std::ios::binary);
    if (!file) {
        engine::LogWarning("FileUtils: cannot read " + full.string());
        return {};
    }
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace Lumo
