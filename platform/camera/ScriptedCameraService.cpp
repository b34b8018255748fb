/*
 * Plays a device camera service from scripted fields: queries filter `cameras`, and Start checks
 * `startFails` and `modes` before it keeps the id and handler. DeliverFrame then passes pictures
 * to that handler until Stop clears both. Calls are recorded in public fields as they arrive, and
 * nothing here locks, so one thread must make them all.
 */
#include "platform/camera/ScriptedCameraService.h"

namespace platform {

void ScriptedCameraService::RequestPermission(std::function<void(bool granted)> answered) {
    ++permissionRequests;
    // The answer comes inside this call, before RequestPermission returns.
    if (permissionAnswer && answered) answered(*permissionAnswer);
}

CameraDeviceQuery ScriptedCameraService::Query(CameraCriterion criterion) {
    queries.push_back(criterion);
    CameraDeviceQuery query;
    for (const auto& camera : cameras) {
        // For Rear the right side is false, so a camera with isFront false matches; Any skips the
        // comparison.
        if (criterion == CameraCriterion::Any || camera.isFront == (criterion == CameraCriterion::Front))
            query.devices.push_back(camera);
    }
    if (!query.devices.empty()) query.currentIndex = 0;
    return query;
}

void ScriptedCameraService::SetPreviewResolution(const std::string& uniqueId, int32_t width, int32_t height) {
    settings[uniqueId].previewWidth = width;
    settings[uniqueId].previewHeight = height;
}

void ScriptedCameraService::SetPhotoResolution(const std::string& uniqueId, int32_t width, int32_t height) {
    settings[uniqueId].photoWidth = width;
    settings[uniqueId].photoHeight = height;
}

void ScriptedCameraService::SetFrameRate(const std::string& uniqueId, int32_t fps) { settings[uniqueId].fps = fps; }

void ScriptedCameraService::SetOrientation(const std::string& uniqueId, int32_t orientation) {
    settings[uniqueId].orientation = orientation;
    settings[uniqueId].orientationSet = true;
}

// The id is recorded in `started` even when the start fails. A failed start leaves running_ and
// handler_ as they were.
bool ScriptedCameraService::Start(const std::string& uniqueId, FrameHandler handler) {
    started.push_back(uniqueId);
    if (startFails) return false;
    // Creates a zeroed entry when no setter ran for this id, so a camera without a mode list then
    // opens at 0 x 0.
    const Settings& asked = settings[uniqueId];
    std::optional<CameraMode> mode;
    if (auto listed = modes.find(uniqueId); listed != modes.end()) {
        mode = CameraMode::Choose(listed->second, asked.previewWidth, asked.previewHeight);
        if (!mode) return false;
    } else {
        mode = CameraMode{asked.previewWidth, asked.previewHeight, "RGBA"};
    }
    openedModes[uniqueId] = *mode;
    running_ = uniqueId;
    handler_ = std::move(handler);
    return true;
}

bool ScriptedCameraService::IsRunning(const std::string& uniqueId) const {
    // The empty check keeps an empty id from counting as running while nothing runs.
    return !running_.empty() && running_ == uniqueId;
}

void ScriptedCameraService::Stop(const std::string& uniqueId) {
    if (running_ != uniqueId) return;
    ++stops;
    running_.clear();
    handler_ = nullptr;
}

bool ScriptedCameraService::DeliverFrame(const uint8_t* rgba, int32_t width, int32_t height, int64_t timestamp) {
    if (running_.empty() || !handler_) return false;
    // Calls a copy, because the handler may call Stop, which would otherwise destroy the function
    // while it runs.
    FrameHandler handler = handler_;
    handler(rgba, width, height, timestamp);
    return true;
}

std::optional<CameraMode> ScriptedCameraService::runningMode() const {
    if (running_.empty()) return std::nullopt;
    auto it = openedModes.find(running_);
    if (it == openedModes.end()) return std::nullopt;
    return it->second;
}

}  // namespace platform
