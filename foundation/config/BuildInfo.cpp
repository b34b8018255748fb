/*
 * Reads the build's details from a JSON resource, giving nothing when it cannot be loaded or is
 * not an object.
 */
#include "foundation/config/BuildInfo.h"

#include "foundation/config/BuiltInResources.h"

std::optional<BuildInfo> BuildInfo::Load() {
    std::optional<nlohmann::json> json = BuiltInResources::LoadJson("config/BuildInfo.json");
    if (!json || !json->is_object()) return std::nullopt;
    BuildInfo info;
    // A missing or non-text value becomes an empty string, so a version code written as the number
    // 42 reads as empty.
    auto text = [&](const char* key) {
        auto it = json->find(key);
        return it != json->end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    info.buildTime = text("buildTime");
    info.androidVersionCode = text("androidVersionCode");
    info.iosBuildNumber = text("iosBuildNumber");
    info.latestCommitHash = text("latestCommitHash");
    return info;
}
