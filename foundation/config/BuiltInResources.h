#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

// The app's named built-in resources: JSON files under the streaming-assets folder.
class BuiltInResources {
public:
    // The parsed document at `relativePath`, or nothing when the file is missing or unreadable
    // (an unreadable one is logged with its path). Paths leaving the assets folder are refused.
    static std::optional<nlohmann::json> LoadJson(const std::string& relativePath);
};
