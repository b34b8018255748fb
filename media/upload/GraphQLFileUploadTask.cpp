/*
 * Runs one upload attempt: it makes sure the local file exists, hands it to the gateway and turns
 * the outcome into a task state. Every exception is caught and ends in Fail, so the caller sees
 * failures through the state alone.
 */
#include "media/upload/GraphQLFileUploadTask.h"

#include "backend/gateway/ParseGraphQLManager.h"
#include "foundation/logging/Logger.h"
#include "media/upload/CopyFileSafely.h"

#include <filesystem>
#include <stdexcept>

namespace Utils::Upload {

engine::Task<void> GraphQLFileUploadTask::Upload() {
    std::string message;
    try {
        const std::filesystem::path file(uploadRequest.fullLocalFilePath);
        if (!std::filesystem::exists(file)) {
            if (!sourceFilePath_ || !std::filesystem::exists(*sourceFilePath_)) {
                throw std::runtime_error("File " + uploadRequest.fullLocalFilePath + " does not exist.");
            }
            // The result can be ignored: false means the file has appeared in the meantime, which
            // serves equally well.
            CopyFileSafely(*sourceFilePath_, file);
        }
        std::shared_ptr<ParseGraphQLManager> manager = ParseGraphQLManager::instance();
        if (!manager) throw std::runtime_error("The backend gateway could not be made.");
        co_await manager->UploadFile(file, uploadRequest.remoteFilename, cts.Token());
        SetState(State::Succeeded);
        co_return;
    } catch (const std::exception& error) {
        message = error.what();
    } catch (...) {
        message = "unknown error";
    }
    // Logged before Fail, so the text shows the state the task had until now.
    Logger::LogError("Task failed: " + message + ". Task = " + ToString() + ".");
    Fail(message);
}

engine::Task<void> GraphQLFileUploadTask::CancelUpload() {
    // Only signals the token; an attempt in progress holds the same token through UploadFile.
    cts.Cancel();
    co_return;
}

}  // namespace Utils::Upload
