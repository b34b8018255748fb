/*
 * Keeps one process-wide microphone service behind a lock. Current makes the SDL one when none is
 * set, so after Use(nullptr) the next call to Current builds a new one.
 */
#include "platform/recording/IMicrophoneService.h"

#include "platform/recording/SdlMicrophoneService.h"

#include <mutex>

namespace platform {

namespace {

std::mutex gMicrophoneLock;
std::shared_ptr<IMicrophoneService> gMicrophone;

}  // namespace

IMicrophoneService& IMicrophoneService::Current() {
    std::lock_guard lock(gMicrophoneLock);
    if (!gMicrophone) gMicrophone = std::make_shared<SdlMicrophoneService>();
    return *gMicrophone;
}

void IMicrophoneService::Use(std::shared_ptr<IMicrophoneService> service) {
    std::lock_guard lock(gMicrophoneLock);
    gMicrophone = std::move(service);
}

}  // namespace platform
