#pragma once

#include <cstdint>

namespace engine {

// State of a content operation. Values are stable (they reach analytics and logs as numbers).
enum class OperationStatus { None = 0, Succeeded = 1, Failed = 2 };

// Progress of a dependency download, in bytes.
struct DownloadStatus {
    // Bytes the download has to fetch (the catalogue sizes of the files not cached at its start).
    int64_t TotalBytes = 0;
    int64_t DownloadedBytes = 0;
    bool IsDone = false;

    // DownloadedBytes / TotalBytes when TotalBytes > 0; otherwise 1 when done and 0 when not.
    float Percent() const {
        if (TotalBytes > 0) return static_cast<float>(static_cast<double>(DownloadedBytes) / static_cast<double>(TotalBytes));
        return IsDone ? 1.0f : 0.0f;
    }
};

}  // namespace engine
