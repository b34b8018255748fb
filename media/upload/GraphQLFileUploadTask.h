#pragma once

#include "engine/base/Cancellation.h"
#include "media/upload/UploadTask.h"

#include <optional>
#include <string>

namespace Utils::Upload {

// Sends its request's file through the backend gateway's file upload. `cts` is made with the task
// and never renewed: after CancelUpload every later attempt is cancelled at once.
class GraphQLFileUploadTask final : public UploadTask {
public:
    // `sourceFilePath`: the upload-folder file that fullLocalFilePath copies; an attempt that
    // finds the copy gone makes it again from there.
    explicit GraphQLFileUploadTask(UploadRequest request, std::optional<std::string> sourceFilePath = std::nullopt)
        : UploadTask(std::move(request)), sourceFilePath_(std::move(sourceFilePath)) {}

    engine::CancellationSource cts;

    std::string TypeName() const override { return "Utils.Upload.GraphQLFileUploadTask"; }
    const std::optional<std::string>& sourceFilePath() const { return sourceFilePath_; }

protected:
    engine::Task<void> Upload() override;
    engine::Task<void> CancelUpload() override;

private:
    std::optional<std::string> sourceFilePath_;
};

}  // namespace Utils::Upload
