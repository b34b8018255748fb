/*
 * Loads JSON documents from the streaming-assets folder, turning failures into an empty optional;
 * a file that cannot be opened is the one case without a log line.
 */
#include "foundation/config/BuiltInResources.h"

#include "engine/base/Log.h"
#include "engine/storage/AppPaths.h"

#include <filesystem>
#include <fstream>

std::optional<nlohmann::json> BuiltInResources::LoadJson(const std::string& relativePath) {
    std::filesystem::path relative(relativePath);
    // Joining an absolute path with `/` would replace the assets folder. The ".." test is on plain
    // text, so "a..b.json" is refused too.
    if (relative.is_absolute() || relativePath.find("..") != std::string::npos) {
        engine::LogError("BuiltInResources: refused resource path '" + relativePath + "'");
        return std::nullopt;
    }
    std::filesystem::path file;
    try {
        file = engine::AppPaths::StreamingAssetsPath() / relative;
    } catch (const std::exception& error) {
        engine::LogError(std::string("BuiltInResources: no assets folder: ") + error.what());
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    try {
        return nlohmann::json::parse(in);
    } catch (const std::exception& error) {
        engine::LogError("BuiltInResources: '" + file.string() + "' is not valid JSON: " + error.what());
        return std::nullopt;
    }
}
