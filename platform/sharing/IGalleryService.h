#pragma once

#include "platform/permissions/IPermissionPlatform.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

// The device's photo gallery, where a player keeps videos. Main thread.
class IGalleryService {
public:
    using Permission = IPermissionPlatform::GalleryPermission;
    // success, and where the saved copy lies.
    using SaveCompletion = std::function<void(bool success, std::optional<std::string> path)>;

    virtual ~IGalleryService() = default;

    // Resolves the write permission and answers it. Only when Granted is the file copied into the
    // album under `fileName` (or a free variant of it), and `completion` called once, from any
    // thread, when the copy has ended.
    virtual Permission SaveVideoToGallery(const std::string& filePath, const std::string& album,
                                          const std::string& fileName, SaveCompletion completion) = 0;
    // The same for a picture. The desktop gallery keeps pictures beside the videos, in the album.
    virtual Permission SaveImageToGallery(const std::string& filePath, const std::string& album,
                                          const std::string& fileName, SaveCompletion completion) {
        return SaveVideoToGallery(filePath, album, fileName, std::move(completion));
    }
    // Free bytes on the file system where saved videos go; nullopt when it cannot be read.
    virtual std::optional<int64_t> AvailableBytes() = 0;

    // The app's gallery: the desktop's videos folder unless another was installed (tests).
    static IGalleryService& Current();
    // Null puts the desktop's gallery back.
    static void Use(std::shared_ptr<IGalleryService> gallery);
};

}  // namespace platform
