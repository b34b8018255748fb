/*
 * Takes pictures from one of three camera sources and turns each into a preview texture and a
 * resized process frame, both of which it announces. Starting is a chain of coroutines:
 * permission, choice of source, opening, then a wait that restarts a camera which has sent
 * nothing. Buffers of the native camera arrive on its own thread and pass through a single slot
 * guarded by usingResource, while handOffSession_ makes work of a closed camera void. Coroutines
 * keep a copy of alive_ and check it after a wait, before they touch members again.
 */
#include "bodytracking/frames/CameraFrameProvider.h"

#include "bodytracking/frames/FrameLoader.h"
#include "bodytracking/frames/OrientationUtil.h"
#include "bodytracking/frames/PixelBufferCamera.h"
#include "bodytracking/frames/ProfilerUtil.h"
#include "bodytracking/frames/TransientFrameViewportAdjustment.h"
#include "bodytracking/records/BasicUtils.h"
#include "bodytracking/records/DeviceUtils.h"
#include "bodytracking/records/GlobalOptions.h"
#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"
#include "engine/time/Time.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>

#include <opencv2/imgproc.hpp>

namespace Lumo {
namespace {

const char* OrientationName(int orientation) {
    switch (orientation) {
    case 0: return "Unknown";
    case 1: return "Portrait";
    case 2: return "PortraitUpsideDown";
    case 3: return "LandscapeLeft";
    case 4: return "LandscapeRight";
    case 5: return "AutoRotation";
    default: return "Invalid";
    }
}

void LogStartFailure(const std::exception& e) {
    engine::LogError(std::string("CameraFrameProvider: camera start failed: ") + e.what());
}

}  // namespace

CameraFrameProvider::CameraFrameProvider() = default;

// The flag drops before the camera closes, so a coroutine that resumes later returns without
// touching members.
CameraFrameProvider::~CameraFrameProvider() {
    *alive_ = false;
    // No callback of the native library may reach a destroyed provider.
    ++handOffSession_;
    if (trovaCamera) trovaCamera->Close();
}

// Made on first use, so a service already placed in the member is kept.
platform::ICameraService& CameraFrameProvider::CameraService() {
    if (!cameraService) cameraService = platform::ICameraService::CreateDefault();
    return *cameraService;
}

platform::IWebCamSystem& CameraFrameProvider::WebCamSystem() {
    if (!webCamSystem) webCamSystem = platform::IWebCamSystem::CreateDefault();
    return *webCamSystem;
}

// Source choice.

bool CameraFrameProvider::ShouldUseTrovaCamera() const {
    // Compatibility mode overrules the provider's own setting but not the global option: with both
    // forceCompatibilityMode and enableTrovaCamera on, the result is true.
    return (!forceCompatibilityMode && useTrovaCamera && useTrovaCamera->value) || GlobalOptions::shared().enableTrovaCamera;
}

bool CameraFrameProvider::ShouldUseCameraService() const { return !forceCompatibilityMode; }

// The fallback is returned unchecked, which is why RunStartSequence tests it before it opens a
// camera.
int CameraFrameProvider::CurrentTargetScreenOrientation() const {
    const int screen = OrientationUtil::ScreenOrientation();
    return DeviceUtils::IsValidScreenOrientation(screen) ? screen : fallbackOrientation;
}

// Start sequence.

void CameraFrameProvider::StartRunning() { RunStartSequence().Forget("CameraFrameProvider.StartRunning"); }

void CameraFrameProvider::StopRunning() { StopCameraIfNeeded(); }

engine::Task<> CameraFrameProvider::RunStartSequence() {
    // A shared copy of the flag, readable even when the provider is gone by the time a wait ends.
    auto alive = alive_;
    bool granted = false;
    try {
        auto permission = RequestCameraPermission();
        granted = co_await permission;
    } catch (const engine::OperationCanceledException&) {
        co_return;
    }
    if (!*alive) co_return;
    if (!granted) {
        CameraPermissionInformationReceived.Invoke(false);
        engine::LogError("User did not grant camera permissions");
        co_return;
    }
    CameraPermissionInformationReceived.Invoke(true);
    hasPermission = true;
    if (!DeviceUtils::IsValidScreenOrientation(fallbackOrientation)) {
        engine::LogError("fallbackOrientation must be a valid orientation.");
        co_return;
    }
    try {
        // StartCamera also contains the timeout wait, so with a positive timeout isStarted becomes
        // true only after that wait, and OnActivated does not restart anything before then.
        auto start = StartCamera(CurrentTargetScreenOrientation());
        co_await start;
    } catch (const engine::OperationCanceledException&) {
        co_return;
    } catch (const std::exception& e) {
        if (*alive) LogStartFailure(e);
        co_return;
    }
    if (*alive) isStarted = true;
}

// Turns a callback into something that can be awaited. Cancellation on destruction leaves as
// OperationCanceledException, which RunStartSequence catches.
engine::Task<bool> CameraFrameProvider::RequestCameraPermission() {
    if (ShouldUseCameraService()) {
        engine::CompletionSource<bool> answer;
        // The completion source is captured by value, so an answer that arrives after this
        // coroutine has ended still has a valid place to go.
        CameraService().RequestPermission([answer](bool granted) mutable { answer.SetResult(granted); });
        auto task = answer.GetTask();
        // An answer that never comes must not keep this routine alive past the provider. (The
        // predicate is a named local: g++ 12 destroys lambda temporaries in co_await twice.)
        if (!task.IsCompleted()) {
            std::function<bool()> answered = [task] { return task.IsCompleted(); };
            auto wait = engine::WaitUntil(std::move(answered), destroyCancellationToken());
            co_await wait;
        }
        co_return task.Result();
    }
    engine::CompletionSource<> finished;
    // This callback carries no answer and only says that the request is over, so the result is
    // asked for separately at the end.
    WebCamSystem().RequestAuthorization([finished]() mutable { finished.SetResult(); });
    auto task = finished.GetTask();
    if (!task.IsCompleted()) {
        std::function<bool()> answered = [task] { return task.IsCompleted(); };
        auto wait = engine::WaitUntil(std::move(answered), destroyCancellationToken());
        co_await wait;
    }
    co_return WebCamSystem().HasAuthorization();
}

engine::Task<> CameraFrameProvider::StartCamera(int orientation) {
    auto alive = alive_;
    engine::LogInfo(fmt::format("Start Camera, orientation: {0}", OrientationName(orientation)));
    if (!hasPermission) {
        engine::LogError("No camera permission.");
        co_return;
    }
    // Cleared before the source opens. Clearing it later could wipe out the mark of a frame that
    // came at once, and the timeout would then restart a working camera.
    isFirstFrameReceived = false;
    if (ShouldUseTrovaCamera()) {
        SetCameraStatus("TrovaCamera");
        StartTrovaCamera(orientation);
    } else if (ShouldUseCameraService()) {
        SetCameraStatus("CameraService");
        auto start = StartCameraService(orientation);
        co_await start;
    } else {
        SetCameraStatus("WebCamera");
        StartWebCam();
    }
    // A timeout of zero or less turns the watch off. Otherwise a camera without a frame is
    // restarted, and since the restart runs StartCamera again, a silent camera is retried after
    // each further timeout.
    if (timeout > 0.0f) {
        try {
            co_await engine::Delay(timeout, destroyCancellationToken());
        } catch (const engine::OperationCanceledException&) {
            co_return;
        }
        if (!*alive) co_return;
        if (!isFirstFrameReceived) {
            engine::LogInfo("CameraFrameProvider: camera timeout reach. Restarting camera");
            // Started on its own rather than awaited, so this coroutine can end instead of staying
            // suspended beneath each further retry.
            RestartCamera(latestValidScreenOrientation).Forget("CameraFrameProvider.RestartCamera");
        }
    }
}

// Stops whatever is open before opening again, so two sources do not run together. Failures are
// logged here because the callers do not wait for the result.
engine::Task<> CameraFrameProvider::RestartCamera(int orientation) {
    auto alive = alive_;
    StopCameraIfNeeded();
    try {
        auto start = StartCamera(orientation);
        co_await start;
    } catch (const engine::OperationCanceledException&) {
    } catch (const std::exception& e) {
        if (*alive) LogStartFailure(e);
    }
}

void CameraFrameProvider::OnCameraRotationChange(int orientation) {
    RestartCamera(orientation).Forget("CameraFrameProvider.RestartCamera");
}

// Whatever is open is stopped, whichever source the settings name now: a source chosen at start
// must not stay open (its callbacks would outlive the provider) when the settings changed since.
void CameraFrameProvider::StopCameraIfNeeded() {
    // Lowering the flag ends the ConsumeFrame loop, and the new session number voids buffers still
    // waiting in ParkBuffer. Both come before Close, which ends the life of the memory those
    // buffers point to.
    consumeStarted = false;
    ++handOffSession_;
    if (trovaCamera) {
        trovaCamera->Close();
        trovaCamera.reset();
    }
    // Cleared after Close, so no pointer into the closed camera's memory is left for
    // ConsumeParkedBuffer to copy.
    curBuffer.store(nullptr);
    if (cameraService) {
        // The lookup gives null when the last query found no device, and a camera that is not
        // running is left alone.
        if (const platform::CameraDevice* camera = device(); camera && cameraService->IsRunning(camera->uniqueId))
            cameraService->Stop(camera->uniqueId);
    }
    if (webCamera && webCamera->isPlaying()) {
        webCamera->Stop();
        webCamera.reset();
    }
}

// Device camera service.

engine::Task<> CameraFrameProvider::StartCameraService(int orientation) {
    engine::LogInfo("CameraFrameProvider: starting the device camera service.");
    platform::ICameraService& service = CameraService();
    // Asks for the wanted side first and for any camera only if that fails. In the fallback the
    // picture is mirrored when a front camera was wanted, and on desktop and in the editor it is
    // mirrored whatever was found.
    query = service.Query(shouldUseFrontCamera ? platform::CameraCriterion::Front : platform::CameraCriterion::Rear);
    shouldFlipH = false;
    if (query.devices.empty()) {
        engine::LogInfo(std::string(shouldUseFrontCamera ? "Front" : "Rear") + " camera not found. Fallback to any cameras.");
        query = service.Query(platform::CameraCriterion::Any);
        shouldFlipH = shouldUseFrontCamera;
    }
    engine::LogInfo(fmt::format("Cameras found: {0}", query.devices.size()));
    if (preprocessorSymbols.IsEditor || preprocessorSymbols.IsStandaloneOSX || preprocessorSymbols.IsStandaloneWindows)
        shouldFlipH = true;

    if (cameraSelectionStrategy == CameraSelectionStrategy::UseWidest && !query.devices.empty()) {
        int best = 0;
        float bestProduct = 0.0f;
        for (int i = 0; i < static_cast<int>(query.devices.size()); ++i) {
            const auto& camera = query.devices[i];
            const float product = camera.horizontalFieldOfView * camera.verticalFieldOfView;
            // Fields of view of 70x50 and 100x70 degrees give 3500 and 7000, so the second wins.
            // The strict comparison keeps the first of equals, and index 0 if no product is above
            // zero.
            if (product > bestProduct) {
                best = i;
                bestProduct = product;
            }
        }
        query.currentIndex = best;
    }

    const platform::CameraDevice* camera = device();
    if (!camera) {
        engine::LogError("Camera not found. Bailing out.");
        co_return;
    }
    const std::string id = camera->uniqueId;
    service.SetPreviewResolution(id, resolution.width, resolution.height);
    service.SetPhotoResolution(id, resolution.width, resolution.height);
    service.SetFrameRate(id, fps);
    engine::LogInfo("Starting camera: " + id);
    // Orientation 0 is Unknown, so the service then keeps its own setting.
    if (orientation != 0) service.SetOrientation(id, orientation);
    auto alive = alive_;
    // The closure holds the flag as well as the provider, so a frame delivered after destruction
    // is dropped before a member is touched.
    service.Start(id, [this, alive](const uint8_t* rgba, int32_t width, int32_t height, int64_t timestamp) {
        if (*alive) OnCameraServiceFrame(rgba, width, height, timestamp);
    });
}

void CameraFrameProvider::OnCameraServiceFrame(const uint8_t* buffer, int32_t width, int32_t height, int64_t timestamp) {
    // Timestamps are taken as nanoseconds and stored as milliseconds: 2500000 becomes 2.5. Without
    // a positive timestamp the steady clock at arrival is used.
    processFrameArrivalMs = timestamp > 0 ? static_cast<double>(timestamp) / 1e6 : SteadyNowMs();
    if (!buffer || width <= 0 || height <= 0) {
        // Warns once per series of bad pictures; the next good one arms the warning again.
        if (!zeroSizeLogged_) {
            engine::LogWarning(fmt::format("CameraFrameProvider: camera picture of zero size ({0}x{1}) ignored", width, height));
            zeroSizeLogged_ = true;
        }
        return;
    }
    zeroSizeLogged_ = false;
    UploadPreview(buffer, width, height);
    OnUpdatePreviewTexture();
    // Widened before multiplying, so a large picture does not overflow int. Each pixel takes 4
    // bytes.
    const size_t n = static_cast<size_t>(width) * height * 4;
    if (rawFrameBuffer.size() != n) rawFrameBuffer.resize(n);
    std::memcpy(rawFrameBuffer.data(), buffer, n);
    // The matrix only refers to rawFrameBuffer and does not own it, so it has to be made again
    // whenever that buffer is resized.
    rawFrame = cv::Mat(height, width, CV_8UC4, rawFrameBuffer.data());
    isFirstFrameReceived = true;
    OnUpdateRawFrame(rawFrame);
}

// Web camera.

void CameraFrameProvider::StartWebCam() {
    engine::LogInfo("CameraFrameProvider: starting the web camera.");
    const std::vector<platform::WebCamDevice> devices = WebCamSystem().devices();
    // Errors thrown here travel through StartCamera to RunStartSequence or RestartCamera, which
    // log them.
    if (devices.empty()) throw std::runtime_error("no web camera is listed");
    std::string name = devices.front().name;
    for (const auto& camera : devices) {
        // There is no break, so the last camera facing the wanted way is chosen; if none does, the
        // first in the list stays.
        if (camera.isFrontFacing == shouldUseFrontCamera) name = camera.name;
    }
    shouldFlipH = shouldUseFrontCamera;
    webCamera = WebCamSystem().Create(name, resolution.width, resolution.height, fps);
    if (!webCamera) throw std::runtime_error("the web camera '" + name + "' could not be made");
    webCamera->Play();
}

// Needs a webCamera, which OnFrame checks before calling. A size of zero or less means there is no
// picture to use, so the frame is skipped.
void CameraFrameProvider::OnWebCameraUpdate() {
    const int32_t width = webCamera->width(), height = webCamera->height();
    if (width <= 0 || height <= 0) return;
    processFrameArrivalMs = SteadyNowMs();
    const size_t n = static_cast<size_t>(width) * height * 4;
    if (rawPixels.size() != n) rawPixels.resize(n);
    webCamera->GetPixels32(rawPixels);
    // The call fills the vector and may leave it at another size. Copying n bytes would then run
    // past its end, so the picture is dropped.
    if (rawPixels.size() != n) return;
    UploadPreview(rawPixels.data(), width, height);
    OnUpdatePreviewTexture();
    if (rawFrameBuffer.size() != n) rawFrameBuffer.resize(n);
    std::memcpy(rawFrameBuffer.data(), rawPixels.data(), n);
    rawFrame = cv::Mat(height, width, CV_8UC4, rawFrameBuffer.data());
    isFirstFrameReceived = true;
    OnUpdateRawFrame(rawFrame);
}

// Native camera and the hand-off.

void CameraFrameProvider::StartTrovaCamera(int orientation) {
    engine::LogInfo("Starting TrovaCamera.");
    shouldFlipH = shouldUseFrontCamera;
    // Raised before the camera and its loop exist, so the callback below and ConsumeFrame, which
    // reads the number itself, both belong to this start.
    const uint64_t session = ++handOffSession_;
    curBuffer.store(nullptr);
    trovaCamera = std::make_unique<PixelBufferCamera>(resolution.width, resolution.height, fps, shouldUseFrontCamera,
                                                      orientation);
    ProfilerUtil::state = ProfilerUtil::FrameState::Idle;
    ConsumeFrame().Forget("CameraFrameProvider.ConsumeFrame");
    // Replaces any earlier preview texture. If no texture is returned, UploadPreview makes one
    // with the first picture.
    previewTexture = trovaCamera->Open([this, session](const uint8_t* buffer, int32_t width, int32_t height) {
        OnPixelBuffer(session, buffer, width, height);
    });
}

void CameraFrameProvider::OnPixelBuffer(uint64_t session, const uint8_t* buffer, int32_t width, int32_t height) {
    // Camera thread: only a wait is registered (and the next engine frame asked for at once);
    // everything else happens on the main thread.
    engine::Scheduler* scheduler = engine::Scheduler::Current();
    if (!scheduler) return;
    // The arrival time is read here on the camera thread, so time spent waiting for the slot
    // counts as delay. Without a scheduler there is nowhere to wait and the buffer is dropped.
    ParkBuffer(session, buffer, width, height, SteadyNowMs()).Forget("CameraFrameProvider hand-off");
    scheduler->RequestEarlyFrame();
}

// Waits for the slot, then leaves the pointer, its size and its arrival time there. Nothing is
// copied, so the buffer must stay readable until ConsumeParkedBuffer has run.
engine::Task<> CameraFrameProvider::ParkBuffer(uint64_t session, const uint8_t* buffer, int32_t width, int32_t height,
                                               double arrivalMs) {
    auto alive = alive_;
    try {
        std::function<bool()> slotFree = [this] { return usingResource.load() == 0; };
        auto wait = engine::WaitUntil(std::move(slotFree), destroyCancellationToken());
        co_await wait;
    } catch (const engine::OperationCanceledException&) {
        co_return;
    }
    // Main thread. A park of a closed session would leave a pointer into freed camera memory.
    if (!*alive || session != handOffSession_.load()) co_return;
    // This branch only logs. The values are still parked, and ConsumeParkedBuffer refuses them.
    if (!buffer || width <= 0 || height <= 0) {
        if (!zeroSizeLogged_) {
            engine::LogWarning(fmt::format("CameraFrameProvider: camera buffer of zero size ({0}x{1}) ignored", width, height));
            zeroSizeLogged_ = true;
        }
    }
    // Works as a try-lock: several waiters can see the slot free, but only the one that reads 0
    // here goes on, and the others drop their buffer.
    if (usingResource.exchange(1) != 0) co_return;
    frameWidth = width;
    frameHeight = height;
    parkedArrivalMs_ = arrivalMs;
    // A newer buffer replaces one not yet read, so the consumer gets the latest picture and no
    // queue builds up.
    curBuffer.exchange(buffer);
    // The timer starts only from Idle, so a buffer that replaces an unread one does not restart
    // the measurement.
    if (ProfilerUtil::state == ProfilerUtil::FrameState::Idle) {
        ProfilerUtil::GetProfile(ProfilerUtil::kCamera2Pose).StartTimer();
        ProfilerUtil::state = ProfilerUtil::FrameState::Received;
    }
    // Released before a copy is scheduled, because ConsumeParkedBuffer gives up when it finds the
    // slot taken.
    usingResource.store(0);
    // Copied at the end of this engine frame rather than at the consumer's next turn, one engine
    // frame later; buffers parked meanwhile in this frame still replace it.
    if (consumeStarted && !endOfFrameConsumeScheduled_) ConsumeAtEndOfFrame(session).Forget("CameraFrameProvider hand-off");
}

engine::Task<> CameraFrameProvider::ConsumeAtEndOfFrame(uint64_t session) {
    auto alive = alive_;
    endOfFrameConsumeScheduled_ = true;
    try {
        co_await engine::WaitForEndOfFrame(destroyCancellationToken());
    } catch (const engine::OperationCanceledException&) {
        co_return;
    }
    if (!*alive) co_return;
    // Cleared before the session is compared, so a wait left over from a closed camera does not
    // stop the next one from scheduling its own.
    endOfFrameConsumeScheduled_ = false;
    if (consumeStarted && session == handOffSession_.load()) ConsumeParkedBuffer();
}

bool CameraFrameProvider::ConsumeParkedBuffer() {
    const int64_t frame = engine::Time::frameCount();
    // The ConsumeFrame loop and the end-of-frame step both come here; this limits them to one
    // copied picture per engine frame.
    if (consumedFrame_ == frame) return false;
    // A parked buffer of zero width or height is never copied.
    if (!curBuffer.load() || frameWidth <= 0 || frameHeight <= 0 || usingResource.exchange(1) != 0) return false;
    const size_t n = static_cast<size_t>(frameWidth) * frameHeight * 4;
    if (rawFrameBuffer.size() != n) rawFrameBuffer.resize(n);
    std::memcpy(rawFrameBuffer.data(), curBuffer.load(), n);
    // Null marks the buffer as read, so the same picture is not copied twice.
    curBuffer.store(nullptr);
    processFrameArrivalMs = parkedArrivalMs_;
    // The slot is freed right after the copy, so new buffers need not wait for the slower upload
    // and resize below.
    usingResource.store(0);
    consumedFrame_ = frame;
    zeroSizeLogged_ = false;
    // The header is remade only when the storage moved or the size changed. Size needs its own
    // test, since 640x480 and 480x640 fill the same number of bytes.
    if (rawFrame.data != rawFrameBuffer.data() || rawFrame.cols != frameWidth || rawFrame.rows != frameHeight)
        rawFrame = cv::Mat(frameHeight, frameWidth, CV_8UC4, rawFrameBuffer.data());
    // The render plugin does nothing here: the picture reaches the texture by this upload.
    UploadPreview(rawFrameBuffer.data(), frameWidth, frameHeight);
    OnUpdatePreviewTexture();
    isFirstFrameReceived = true;
    OnUpdateRawFrame(rawFrame);
    return true;
}

// Runs once per engine frame until StopCameraIfNeeded lowers the flag, the session changes or the
// provider goes. It picks up pictures that the end-of-frame step did not take.
engine::Task<> CameraFrameProvider::ConsumeFrame() {
    auto alive = alive_;
    const uint64_t session = handOffSession_.load();
    const engine::CancellationToken token = destroyCancellationToken();
    consumeStarted = true;
    // A later start makes a loop of its own; this one then ends.
    while (consumeStarted && session == handOffSession_.load()) {
        ConsumeParkedBuffer();
        try {
            co_await engine::NextFrame(token);
        } catch (const engine::OperationCanceledException&) {
            co_return;
        }
        if (!*alive) co_return;
    }
}

// Frame updates.

void CameraFrameProvider::UploadPreview(const uint8_t* rgba, int32_t width, int32_t height) {
    if (!previewTexture) {
        previewTexture = std::make_shared<engine::Texture>(width, height);
    } else if (previewTexture->width() != width || previewTexture->height() != height) {
        previewTexture->Resize(width, height);
    }
    const size_t stride = static_cast<size_t>(width) * 4;
    // Rows are written in reverse, so the first source row lands at height - 1: in a picture of 4
    // rows, row 0 goes to 3 and row 3 to 0.
    for (int32_t row = 0; row < height; ++row)
        previewTexture->SetPixels(0, height - 1 - row, width, 1, rgba + row * stride);
}

cv::Rect CameraFrameProvider::EngineAspectRect(int width, int height) {
    const cv::Rect whole(0, 0, std::max(width, 0), std::max(height, 0));
    if (width <= 0 || height <= 0) return whole;
    const bool portrait = height > width;
    // Long side over short side, so one test serves both orientations: 1920x1080 and 1080x1920
    // both give 1.778 and stay whole, while 640x480 gives 1.333 and is cut.
    const double ratio = portrait ? static_cast<double>(height) / width : static_cast<double>(width) / height;
    // The engine's input sizes match a ratio within 0.01; half of that keeps the resized frame inside.
    if (std::abs(ratio - 16.0 / 9.0) < 0.005) return whole;
    cv::Rect rect = FrameLoader::AspectFillRoi(portrait ? 16.0 / 9.0 : 9.0 / 16.0, cv::Size(width, height));
    // Clipped to the picture because OnUpdateRawFrame uses the result as a matrix region, and
    // OpenCV rejects one that reaches outside.
    rect &= whole;
    return rect.empty() ? whole : rect;
}

// The viewport is worked out inside the aspect rectangle and then moved to its place in the
// picture: with the aspect corner at (0, 60), a viewport corner at (10, 20) becomes (10, 80). An
// empty result falls back to the whole aspect rectangle.
cv::Rect CameraFrameProvider::FrameRect(int width, int height) const {
    const cv::Rect aspect = EngineAspectRect(width, height);
    cv::Rect rect = viewport ? viewport->ViewportInFrame(aspect.width, aspect.height, shouldFlipH, true)
                             : cv::Rect(0, 0, aspect.width, aspect.height);
    rect &= cv::Rect(0, 0, aspect.width, aspect.height);
    if (rect.empty()) rect = cv::Rect(0, 0, aspect.width, aspect.height);
    return rect + aspect.tl();
}

void CameraFrameProvider::SetCameraStatus(const std::string& label) {
    cameraStatusLabel_ = label;
    // Forgetting the last size lets the new source report its cut again, even at the same
    // dimensions.
    reportedCropSize_ = {};
    sourceStatus = label;
}

// Called for each raw frame, so the size is remembered and a cut is logged only when that size
// changes. When pictures are whole again, the plain label comes back.
void CameraFrameProvider::ReportAspectCrop(int width, int height) {
    const cv::Rect aspect = EngineAspectRect(width, height);
    if (aspect.width == width && aspect.height == height) {
        if (reportedCropSize_ != cv::Size()) sourceStatus = cameraStatusLabel_;
        reportedCropSize_ = {};
        return;
    }
    if (reportedCropSize_ == cv::Size(width, height)) return;
    reportedCropSize_ = {width, height};
    engine::LogInfo(fmt::format("CameraFrameProvider: the camera gives {0}x{1}, not 16:9; its centre {2}x{3} is shown and detected",
                                width, height, aspect.width, aspect.height));
    sourceStatus = fmt::format("{0}{1}{2}x{3} cut to {4}x{5}", cameraStatusLabel_, cameraStatusLabel_.empty() ? "" : " ", width, height,
                               aspect.width, aspect.height);
}

void CameraFrameProvider::OnUpdatePreviewTexture() {
    if (!previewTexture) return;
    const int width = previewTexture->width(), height = previewTexture->height();
    const cv::Rect rect = FrameRect(width, height);
    // With nothing to cut, the preview texture itself is announced and the copy is avoided.
    if (rect == cv::Rect(0, 0, width, height) || rect.empty()) {
        AnnouncePreviewTexture(previewTexture, shouldFlipH);
        return;
    }
    if (!cropTexture) {
        cropTexture = std::make_shared<engine::Texture>(rect.width, rect.height);
    } else if (cropTexture->width() != rect.width || cropTexture->height() != rect.height) {
        cropTexture->Resize(rect.width, rect.height);
    }
    // The rectangle counts rows bottom-up, the texture top-down.
    const int top = height - (rect.y + rect.height);
    const std::vector<uint8_t>& source = previewTexture->pixels();
    for (int row = 0; row < rect.height; ++row) {
        const uint8_t* from = &source[(static_cast<size_t>(top + row) * width + rect.x) * 4];
        cropTexture->SetPixels(0, row, rect.width, 1, from);
    }
    AnnouncePreviewTexture(cropTexture, shouldFlipH);
}

void CameraFrameProvider::OnUpdateRawFrame(cv::Mat& frame) {
    if (frame.empty()) return;
    ReportAspectCrop(frame.cols, frame.rows);
    // A view into the frame without a copy; the pixels are first written elsewhere by the resize.
    const cv::Mat region = frame(FrameRect(frame.cols, frame.rows));
    // Sized from the engine's part of the picture (the whole picture when it is 16:9).
    const cv::Rect aspect = EngineAspectRect(frame.cols, frame.rows);
    // The size ignores the viewport, so a tighter crop is scaled up to the same output size
    // instead of changing what the receivers get.
    const cv::Size size = ComputeProcessFrameSize(aspect.width, aspect.height);
    if (size.width <= 0 || size.height <= 0) return;
    cv::resize(region, processFrame, size, 0.0, 0.0, cv::INTER_LINEAR);
    // Flipping comes after the resize, so it handles the resized picture and leaves rawFrame
    // unmirrored.
    BasicUtils::FlipFrame(processFrame, shouldFlipH, shouldFlipV);
    AnnounceProcessFrame(processFrame);
}

// Gives the shorter edge the configured length and scales the other: with 720, 1920x1080 becomes
// 1280x720 and 1080x1920 becomes 720x1280. Division rounds down, 64-bit products avoid overflow,
// and a zero edge gives a zero size that OnUpdateRawFrame skips.
cv::Size CameraFrameProvider::ComputeProcessFrameSize(int width, int height) const {
    int64_t length;
    if (frameResConfig && frameResConfig->ignoreHighResProcessFrame) {
        // Max is not a length but means the picture's own size, so it returns before the cast to a
        // number.
        if (frameResConfig->shorterEdgeLength == ProcessFrameShorterEdgeLength::Max) return {width, height};
        length = static_cast<int64_t>(frameResConfig->shorterEdgeLength);
    } else {
        length = useHighResProcessFrame && useHighResProcessFrame->value ? processFrameShorterEdgeLengthForHighRes
                                                                         : processFrameShorterEdgeLength;
    }
    if (height < width) return {height == 0 ? 0 : static_cast<int>(length * width / height), static_cast<int>(length)};
    return {static_cast<int>(length), width == 0 ? 0 : static_cast<int>(length * height / width)};
}

void CameraFrameProvider::ApplyFrameResConfigToViewport() {
    if (!frameResConfig) {
        engine::LogWarning("frameResConfig is null.");
        return;
    }
    const float p = frameResConfig->cropPercentage;
    if (p <= 0.0f) {
        engine::LogWarning(fmt::format("Invalid cropPercentage: {0}", p));
        return;
    }
    if (p == 100.0f) return;
    const float c = std::clamp(p / 100.0f, 0.0f, 1.0f);
    const float b = std::clamp(frameResConfig->cropPaddingOnBottomPercentage / 100.0f, 0.0f, 1.0f);
    auto crop = std::make_shared<TransientFrameViewportAdjustment>();
    // The values are x offset, y offset and scale. A crop of 80% with 10% bottom padding gives c =
    // 0.8 and b = 0.1, so y is 0.2 * 0.4 = 0.08 and the scale is 1.25. Padding of 50% gives no
    // offset. Since p is above zero, the division by c is defined.
    crop->SetValue({0.0f, (1.0f - c) * (0.5f - b), 1.0f / c});
    if (!viewport) viewport = std::make_shared<FrameViewport>();
    viewport->AddAdjustment(crop);
}

// Engine hooks.

void CameraFrameProvider::DetectCameraRotationChange() {
    const int orientation = CurrentTargetScreenOrientation();
    if (!DeviceUtils::IsValidScreenOrientation(orientation)) return;
    // The first valid orientation is only remembered. A restart needs an earlier valid value that
    // differs, so the first frame does not interrupt a camera that is just starting.
    if (orientation != latestValidScreenOrientation && DeviceUtils::IsValidScreenOrientation(latestValidScreenOrientation))
        RestartCamera(orientation).Forget("CameraFrameProvider.RestartCamera");
    latestValidScreenOrientation = orientation;
}

// Rotation is checked first, so a web camera stopped by a restart is not read afterwards in the
// same frame.
void CameraFrameProvider::OnFrame() {
    DetectCameraRotationChange();
    if (webCamera && webCamera->didUpdateThisFrame()) OnWebCameraUpdate();
}

void CameraFrameProvider::OnActivated() {
    // Waiting for isStarted keeps an activation during the first start, such as after a permission
    // dialog, from opening the camera a second time.
    if (isStarted && latestValidScreenOrientation != 0)
        RestartCamera(latestValidScreenOrientation).Forget("CameraFrameProvider.RestartCamera");
}

// Releases the camera but leaves isStarted as it is, which is how OnActivated knows to open it
// again.
void CameraFrameProvider::OnDeactivated() { StopCameraIfNeeded(); }

void CameraFrameProvider::OnDestroyed() {
    // Sources close while the provider is still whole; only then is the flag lowered for
    // coroutines that resume later.
    StopCameraIfNeeded();
    *alive_ = false;
}

}  // namespace Lumo
