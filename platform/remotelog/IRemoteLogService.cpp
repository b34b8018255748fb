/*
 * Holds the process-wide log service behind a mutex and builds a file-backed one on first use, so
 * a caller of Current needs no setup.
 */
#include "platform/remotelog/IRemoteLogService.h"

#include "engine/storage/AppPaths.h"
#include "platform/remotelog/JsonLinesRemoteLog.h"

#include <mutex>

namespace platform {

namespace {
std::mutex gMutex;
std::shared_ptr<IRemoteLogService> gCurrent;
}  // namespace

IRemoteLogService& IRemoteLogService::Current() {
    std::lock_guard lock(gMutex);
    if (!gCurrent) {
        std::filesystem::path folder;
        try {
            folder = engine::AppPaths::PersistentDataPath() / "services";
        } catch (...) {
            // If the persistent path throws, the temporary directory takes its place and the log
            // call still finds a service.
            folder = std::filesystem::temp_directory_path() / "jollyhop-services";
        }
        gCurrent = std::make_shared<JsonLinesRemoteLog>(folder / "remote-log.jsonl");
    }
    return *gCurrent;
}

void IRemoteLogService::SetCurrent(std::shared_ptr<IRemoteLogService> service) {
    std::lock_guard lock(gMutex);
    gCurrent = std::move(service);
}

}  // namespace platform
