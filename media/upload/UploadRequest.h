#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace Utils::Upload {

// What one upload task sends.
struct UploadRequest {
    // The session file's name in the upload folder (local id, "_", quality, extension).
    std::string id;
    // The file that is sent: the Cache copy of the upload-folder file.
    std::string fullLocalFilePath;
    // "Sessions_" and the id: the name the backend stores it under.
    std::string remoteFilename;
    // Creation time of the upload-folder file; orders the queue. The clock's zero when not given.
    std::chrono::system_clock::time_point creationDate{};

    UploadRequest(std::string id, std::string fullLocalFilePath, std::string remoteFilename,
                  std::optional<std::chrono::system_clock::time_point> creationDate = std::nullopt);

    // "Utils.Upload.UploadRequest: " and the record as one line of JSON (creation date in local
    // time, "yyyy-MM-ddTHH:mm:ss.fff").
    std::string ToString() const;
};

}  // namespace Utils::Upload
