/*
 * Runs one camera session behind a C API. The API functions work on gSession under gMutex;
 * OpenCamera picks a frame source and starts a thread that reads pictures, flips them and calls
 * the callback until StopLocked ends it. CreateCamera must come first, as setters without a
 * session do nothing. Preview size and rate are handed to the source when it is opened, so later
 * changes count from the next OpenCamera.
 */
#include "platform/camera/TrovaCameraBridge.h"

#include "engine/base/Log.h"
#include "platform/camera/V4l2Capture.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char* kTrovaCameraBridgeTag = "[TrovaCameraBridge]";

// Where frames come from: a V4L2 device or the generated test picture.
class FrameSource {
public:
    // The session deletes its source through this base class, so the destructor must be virtual.
    virtual ~FrameSource() = default;
    // Fills `rgba` (width x height x 4, top row first); false when no frame could be had.
    virtual bool Read(std::vector<uint8_t>& rgba, int& width, int& height) = 0;
};

class PatternSource final : public FrameSource {
public:
    // A rate below 1 counts as 1, which keeps the period finite.
    PatternSource(int width, int height, int fps) : width_(width), height_(height), period_(1.0 / std::max(1, fps)) {}
    bool Read(std::vector<uint8_t>& rgba, int& width, int& height) override {
        // Paced like a camera: one frame per period.
        auto due = start_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                std::chrono::duration<double>(period_ * static_cast<double>(frame_)));
        // Due times are counted from the start, so delays do not add up: at 30 fps frame 90 is due
        // 3 seconds after start_. A late reader gets its frames without a wait until it has caught
        // up.
        std::this_thread::sleep_until(due);
        width = width_;
        height = height_;
        rgba.resize(static_cast<size_t>(width) * height * 4);
        // Moves the red ramp one pixel per frame and repeats after 256 frames. For frame 300 the
        // shift is 44, so the pixel at x = 250 gets red (250 + 44) & 255 = 38.
        const int shift = static_cast<int>(frame_ % 256);
        for (int y = 0; y < height; ++y) {
            uint8_t* row = &rgba[static_cast<size_t>(y) * width * 4];
            for (int x = 0; x < width; ++x) {
                row[x * 4 + 0] = static_cast<uint8_t>((x + shift) & 0xFF);
                row[x * 4 + 1] = static_cast<uint8_t>(y & 0xFF);
                row[x * 4 + 2] = static_cast<uint8_t>(shift);
                row[x * 4 + 3] = 255;
            }
        }
        ++frame_;
        return true;
    }

private:
    int width_, height_;
    double period_;
    uint64_t frame_ = 0;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// The constructor cannot report a failed open, so isOpen must be asked before the first Read.
class V4l2Source final : public FrameSource {
public:
    V4l2Source(const std::string& device, int width, int height, int fps) { capture_.Open(device, width, height, fps); }
    bool isOpen() const { return capture_.IsOpen(); }
    bool Read(std::vector<uint8_t>& rgba, int& width, int& height) override { return capture_.Read(rgba, width, height); }

private:
    platform::V4l2Capture capture_;
};

// The atomic members are shared with the running capture thread. Source, callback and context are
// plain because they are set before the thread starts and the source is released only after the
// join.
struct Session {
    int previewWidth = 1280;
    int previewHeight = 720;
    int targetFps = 30;
    bool front = true;
    int orientation = 0;

    std::unique_ptr<FrameSource> source;
    std::thread thread;
    std::atomic<bool> running{false};
    TrovaCameraBridge_OnFrameAvailable callback = nullptr;
    void* context = nullptr;
    std::atomic<int> width{0};
    std::atomic<int> height{0};
    std::atomic<float> fps{0.0f};
    // Four buffers: the one being filled is never one of the last three delivered.
    std::array<std::vector<uint8_t>, 4> buffers;
};

std::mutex gMutex;
std::unique_ptr<Session> gSession;

// Takes no gMutex, since StopLocked joins this thread while holding it and both would wait
// forever. For the same reason the callback must not call the API functions that lock.
void CaptureLoop(Session* session) {
    std::vector<uint8_t> frame;
    size_t next = 0;
    auto windowStart = std::chrono::steady_clock::now();
    int framesInWindow = 0;
    while (session->running.load()) {
        int w = 0, h = 0;
        if (!session->source->Read(frame, w, h)) {
            // Keeps a source that fails at once from spinning the processor, and the loop
            // condition still notices a stop.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        // Read can block for a while; a picture that arrives after a stop was requested is dropped
        // here.
        if (!session->running.load()) break;
        // Bottom row first, as the engine's textures expect.
        std::vector<uint8_t>& out = session->buffers[next];
        out.resize(frame.size());
        const size_t stride = static_cast<size_t>(w) * 4;
        // Row y of the output takes row h - 1 - y of the picture: with h = 3, output row 0 is
        // picture row 2.
        for (int y = 0; y < h; ++y) std::copy_n(&frame[static_cast<size_t>(h - 1 - y) * stride], stride, &out[y * stride]);
        session->width = w;
        session->height = h;
        session->callback(session->context, out.data(), w, h);
        next = (next + 1) % session->buffers.size();
        ++framesInWindow;
        auto now = std::chrono::steady_clock::now();
        double elapsed = std::chrono::duration<double>(now - windowStart).count();
        // The rate is measured over windows of at least one second: 30 frames in 1.2 seconds give
        // 25. After CreateCamera, GetFps gives 0 until the first window closes.
        if (elapsed >= 1.0) {
            session->fps = static_cast<float>(framesInWindow / elapsed);
            framesInWindow = 0;
            windowStart = now;
        }
    }
}

// Null means there is no usable camera, and OpenCamera then answers 0. A missing default device is
// passed over silently, while a device that fails to open is logged.
std::unique_ptr<FrameSource> OpenSource(const Session& session) {
    const char* configured = std::getenv("JH_CAMERA_DEVICE");
    std::string device = configured ? configured : "";
    if (device == "pattern") {
        return std::make_unique<PatternSource>(session.previewWidth, session.previewHeight, session.targetFps);
    }
    if (device.empty()) {
        if (!std::filesystem::exists("/dev/video0")) return nullptr;
        device = "/dev/video0";
    }
    auto v4l2 = std::make_unique<V4l2Source>(device, session.previewWidth, session.previewHeight, session.targetFps);
    if (!v4l2->isOpen()) {
        engine::LogWarning(std::string(kTrovaCameraBridgeTag) + " cannot open camera device '" + device + "'");
        return nullptr;
    }
    return v4l2;
}

// The caller holds gMutex. The join must come before the source is released, because the thread
// may still be inside its Read; it also lasts as long as that Read or a running callback. A
// session that was never opened passes through without effect.
void StopLocked() {
    if (!gSession) return;
    gSession->running = false;
    if (gSession->thread.joinable()) gSession->thread.join();
    gSession->source.reset();
}

}  // namespace

extern "C" {

void InitBridge() {}

void CreateCamera() {
    std::lock_guard lock(gMutex);
    // The thread must be joined before its Session is replaced, as destroying a joinable
    // std::thread terminates the process. The new Session starts from default settings, so setters
    // belong after this call.
    StopLocked();
    gSession = std::make_unique<Session>();
}

void SetPreviewSize(int32_t width, int32_t height) {
    std::lock_guard lock(gMutex);
    if (gSession && width > 0 && height > 0) {
        gSession->previewWidth = width;
        gSession->previewHeight = height;
    }
}

void SetIsFrontCamera(int32_t isFront) {
    std::lock_guard lock(gMutex);
    if (gSession) gSession->front = isFront != 0;
}

void SetTargetFps(int32_t fps) {
    std::lock_guard lock(gMutex);
    if (gSession && fps > 0) gSession->targetFps = fps;
}

void SetIsHandleOrientation(int32_t) {}

void SetScreenOrientation(int32_t degree) {
    std::lock_guard lock(gMutex);
    if (gSession) gSession->orientation = degree;
}

int32_t OpenCamera(TrovaCameraBridge_OnFrameAvailable callback, void* context) {
    std::lock_guard lock(gMutex);
    if (!gSession || !callback) return 0;
    // Releases the old source before the new one is opened, since both may use the same device. If
    // the new open fails, the earlier session is therefore already over.
    StopLocked();
    gSession->source = OpenSource(*gSession);
    if (!gSession->source) return 0;
    gSession->callback = callback;
    gSession->context = context;
    // Gives GetCurrentSize the asked size until the first frame brings the real one.
    gSession->width = gSession->previewWidth;
    gSession->height = gSession->previewHeight;
    gSession->running = true;
    // Starts last, because the thread reads the source, callback and running flag without the
    // mutex.
    gSession->thread = std::thread(CaptureLoop, gSession.get());
    return 1;
}

// Either pointer may be null. Without a session both sizes are 0.
void GetCurrentSize(int32_t* width, int32_t* height) {
    std::lock_guard lock(gMutex);
    if (width) *width = gSession ? gSession->width.load() : 0;
    if (height) *height = gSession ? gSession->height.load() : 0;
}

int32_t GetSensorOrientation() { return 0; }

float GetFps() {
    std::lock_guard lock(gMutex);
    return gSession ? gSession->fps.load() : 0.0f;
}

// The Session object and its settings stay, so OpenCamera can follow without another CreateCamera.
void CloseCamera() {
    std::lock_guard lock(gMutex);
    StopLocked();
}

}  // extern "C"
