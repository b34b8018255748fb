#pragma once

#include "engine/async/Task.h"
#include "engine/reactive/ReactiveProperty.h"
#include "platform/permissions/IPermissionPlatform.h"

#include <functional>
#include <memory>
#include <string>

// The one place that checks and requests the camera, microphone, external-storage and gallery
// permissions, keeping the last answer of each as a reactive value (Unknown at start; nothing is
// stored across runs). Main thread only: the platform delivers its answers there.
class PermissionsManager {
public:
    enum class PermissionState { Granted = 0, Denied = 1, Unknown = 2 };

    static constexpr const char* kCameraPermission = "android.permission.CAMERA";
    static constexpr const char* kMicrophonePermission = "android.permission.RECORD_AUDIO";
    static constexpr const char* kExternalStoragePermission = "android.permission.WRITE_EXTERNAL_STORAGE";

    // The process-wide manager over this device's platform, made on first use.
    static PermissionsManager& instance();
    // Puts another platform under the process-wide manager (tests script its answers); none puts
    // the device's back. Main thread, with no request waiting.
    static void UsePlatform(std::shared_ptr<platform::IPermissionPlatform> platform);

    explicit PermissionsManager(std::shared_ptr<platform::IPermissionPlatform> platform);
    PermissionsManager(const PermissionsManager&) = delete;
    PermissionsManager& operator=(const PermissionsManager&) = delete;

    engine::ReactiveProperty<PermissionState> cameraPermission{PermissionState::Unknown};
    engine::ReactiveProperty<PermissionState> microphonePermission{PermissionState::Unknown};
    engine::ReactiveProperty<PermissionState> externalStoragePermission{PermissionState::Unknown};
    engine::ReactiveProperty<PermissionState> galleryWritePermission{PermissionState::Unknown};

    // Granted at once when already authorised; otherwise asks the user and completes with the
    // first answer given after the request. A request the platform never answers never completes.
    // Only the camera's flow is reported to analytics ("requested", "granted", "denied").
    engine::Task<PermissionState> ResolveCameraPermission();
    engine::Task<PermissionState> ResolveMicrophonePermission();
    engine::Task<PermissionState> ResolveExternalStoragePermission();
    engine::Task<bool> RequestCameraPermissionIfNeeded();
    engine::Task<bool> RequestMicrophonePermissionIfNeeded();
    engine::Task<PermissionState> ResolveGalleryWritePermission();

    // The analytics facade's camera-permission event (action "requested", "granted" or "denied").
    static void SetCameraPermissionTracker(std::function<void(const std::string& action)> tracker);

private:
    engine::Task<PermissionState> Resolve(const char* routine, const std::string& permission,
                                          engine::ReactiveProperty<PermissionState>& value);
    engine::ReactiveProperty<PermissionState>* ValueOf(const std::string& permission);
    void OnGranted(const std::string& permission);
    void OnDenied(const std::string& permission);
    void OnDeniedAndDontAskAgain(const std::string& permission);
    static void Track(const std::string& action);

    std::shared_ptr<platform::IPermissionPlatform> platform_;
    // Tells the platform's late callbacks whether this manager still exists.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

public:
    ~PermissionsManager();
};
