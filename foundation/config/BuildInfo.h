#pragma once

#include <optional>
#include <string>

// Written by the build pipeline; the resource "BuildInfo" may be missing, and readers then skip it.
struct BuildInfo {
    std::string buildTime;
    std::string androidVersionCode;
    std::string iosBuildNumber;
    std::string latestCommitHash;

    static std::optional<BuildInfo> Load();
};
