#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace platform {

// Appends one JSON object per line to a file, for the local stand-ins of outside services.
// When the file passes `maxBytes` it is renamed to "<name>.1" (replacing an older one) and a new
// file is started. Thread-safe; a write that fails is counted, never thrown.
class JsonLinesFile {
public:
    explicit JsonLinesFile(std::filesystem::path file, uint64_t maxBytes = 4ull << 20);

    void Append(const nlohmann::json& record);
    const std::filesystem::path& path() const { return file_; }
    uint64_t failedWrites() const { return failedWrites_; }

private:
    void OpenIfNeeded();

    std::filesystem::path file_;
    uint64_t maxBytes_;
    std::mutex mutex_;
    std::ofstream out_;
    uint64_t size_ = 0;
    uint64_t failedWrites_ = 0;
};

}  // namespace platform
