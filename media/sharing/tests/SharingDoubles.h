#pragma once

#include "platform/sharing/IGalleryService.h"
#include "platform/sharing/IShareSheet.h"

#include <optional>
#include <string>
#include <vector>

namespace Fizzmoor::Common::testing {

// A share sheet that records each request and closes at once with the scripted outcome.
class RecordingShareSheet final : public platform::IShareSheet {
public:
    ShareOutcome outcome = ShareOutcome::Shared;
    std::optional<std::string> target;
    std::vector<platform::ShareRequest> requests;

    void Share(const platform::ShareRequest& request, Completion completion) override {
        requests.push_back(request);
        completion(outcome, target);
    }
};

// A gallery that records each save and answers the scripted permission and report.
class RecordingGallery final : public platform::IGalleryService {
public:
    struct Save {
        std::string filePath;
        std::string album;
        std::string fileName;
    };
    Permission permission = Permission::Granted;
    bool success = true;
    std::optional<std::string> reportedPath = "/gallery/saved.mp4";
    int64_t freeBytes = 0;
    std::vector<Save> saves;

    Permission SaveVideoToGallery(const std::string& filePath, const std::string& album, const std::string& fileName,
                                  SaveCompletion completion) override {
        saves.push_back({filePath, album, fileName});
        if (permission == Permission::Granted) completion(success, success ? reportedPath : std::nullopt);
        return permission;
    }
    std::optional<int64_t> AvailableBytes() override { return freeBytes; }
};

}  // namespace Fizzmoor::Common::testing
