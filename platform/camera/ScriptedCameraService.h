#pragma once

#include "platform/camera/CameraMode.h"
#include "platform/camera/CameraService.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// A device camera service whose cameras and permission answer a test scripts, recording what was
// asked. Frames are delivered by the test with DeliverFrame (the main thread, as the real service).
class ScriptedCameraService : public ICameraService {
public:
    std::vector<CameraDevice> cameras;
    // The picture modes each camera lists (by unique id); Start opens the one CameraMode::Choose
    // picks for the asked preview size, as the V4L2 service does. A camera without a list opens at
    // the asked size.
    std::map<std::string, std::vector<CameraMode>> modes;
    // The permission answer; none leaves the request unanswered.
    std::optional<bool> permissionAnswer = true;
    bool startFails = false;

    // Recorded.
    int permissionRequests = 0;
    std::vector<CameraCriterion> queries;
    struct Settings {
        int32_t previewWidth = 0, previewHeight = 0, photoWidth = 0, photoHeight = 0, fps = 0, orientation = 0;
        bool orientationSet = false;
    };
    std::map<std::string, Settings> settings;
    std::vector<std::string> started;
    // The mode each started camera opened in.
    std::map<std::string, CameraMode> openedModes;
    int stops = 0;

    void RequestPermission(std::function<void(bool granted)> answered) override;
    CameraDeviceQuery Query(CameraCriterion criterion) override;
    void SetPreviewResolution(const std::string& uniqueId, int32_t width, int32_t height) override;
    void SetPhotoResolution(const std::string& uniqueId, int32_t width, int32_t height) override;
    void SetFrameRate(const std::string& uniqueId, int32_t fps) override;
    void SetOrientation(const std::string& uniqueId, int32_t orientation) override;
    bool Start(const std::string& uniqueId, FrameHandler handler) override;
    bool IsRunning(const std::string& uniqueId) const override;
    void Stop(const std::string& uniqueId) override;

    // Calls the running camera's handler; false when none runs.
    bool DeliverFrame(const uint8_t* rgba, int32_t width, int32_t height, int64_t timestamp = 0);
    // The mode the running camera opened in; none when no camera runs.
    std::optional<CameraMode> runningMode() const;
    const std::string& runningId() const { return running_; }

private:
    std::string running_;
    FrameHandler handler_;
};

}  // namespace platform
