/*
 * Runs V4L2 cameras for the engine, with a capture thread for each started one. The thread reads a
 * picture, turns it bottom row first and parks it under a mutex in a block shared with the
 * service; a task posted to the scheduler swaps it out and calls the handler without the lock.
 * Pictures that come faster than the task runs replace one another. Resolution and frame rate are
 * stored per device id and take effect at the next Start. Stopping joins the thread before closing
 * the device, because the reader is not thread-safe.
 */
#include "platform/camera/CameraService.h"

#include "engine/async/Scheduler.h"
#include "engine/base/Log.h"
#include "platform/camera/V4l2Capture.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform {
namespace {

constexpr const char* kV4l2CameraServiceTag = "[CameraService]";

// A path that cannot be opened counts as no camera, not as an error.
bool IsCaptureDevice(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK);
    if (fd < 0) return false;
    v4l2_capability caps{};
    const bool ok = ::ioctl(fd, VIDIOC_QUERYCAP, &caps) == 0;
    ::close(fd);
    if (!ok) return false;
    // capabilities covers the whole physical device, device_caps just the node that was opened.
    // One camera can have several nodes, some without pictures, so the narrower field wins when
    // the driver fills it in.
    const uint32_t flags = (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
    return (flags & V4L2_CAP_VIDEO_CAPTURE) != 0;
}

// One running camera: a capture thread keeps the newest picture; the main thread takes it in its
// next update and hands it to the handler.
struct Capture {
    std::string id;
    int width = 1280, height = 720, fps = 30;
    V4l2Capture capture;
    std::thread thread;
    std::atomic<bool> running{false};
    // Guards the latest fields, fresh and posted, which both threads touch.
    std::mutex mutex;
    std::vector<uint8_t> latest;  // bottom row first
    int latestWidth = 0, latestHeight = 0;
    int64_t latestDeliveryTimeNs = 0;
    bool fresh = false;
    // True from the posting of a delivery until it starts, so at most one waits in the scheduler
    // however many pictures come in.
    bool posted = false;
    std::vector<uint8_t> delivering;
    ICameraService::FrameHandler handler;
    // The scheduler current where Start was called; when null, pictures are stored but not
    // delivered.
    engine::Scheduler* scheduler = nullptr;
};

void Deliver(const std::shared_ptr<Capture>& capture) {
    int w = 0, h = 0;
    int64_t delivered = 0;
    {
        std::lock_guard lock(capture->mutex);
        // Cleared ahead of the early return: left true, it would keep CaptureLoop from posting
        // again.
        capture->posted = false;
        if (!capture->fresh || !capture->running) return;
        capture->fresh = false;
        // Hands the picture over without a copy. The handler can then read this buffer unlocked
        // while the capture thread refills the other one; its pointer holds good until the next
        // delivery swaps the buffer away.
        capture->delivering.swap(capture->latest);
        w = capture->latestWidth;
        h = capture->latestHeight;
        delivered = capture->latestDeliveryTimeNs;
    }
    if (capture->handler) capture->handler(capture->delivering.data(), w, h, delivered);
}

void CaptureLoop(std::shared_ptr<Capture> capture) {
    std::vector<uint8_t> rgba, flipped;
    int failures = 0;
    bool reported = false;
    // Posted tasks hold a weak pointer, so one still queued after Stop finds the capture gone and
    // does nothing.
    std::weak_ptr<Capture> weak = capture;
    while (capture->running) {
        int width = 0, height = 0;
        // The 100 ms limit also bounds how long Halt waits in join, as running is tested again
        // after each try.
        if (!capture->capture.Read(rgba, width, height, 100)) {
            // A camera unplugged mid-run: reads keep failing; said once, then retried quietly.
            if (++failures == 100 && !reported) {
                // If each try waits out its 100 ms and the 10 ms sleep, this comes after about 11
                // seconds; if reads fail at once, after about one. A good picture resets the count
                // and allows a new warning.
                engine::LogWarning(std::string(kV4l2CameraServiceTag) + " camera '" + capture->id + "' stopped delivering pictures");
                reported = true;
            }
            // Keeps the loop from spinning when Read fails without waiting.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        failures = 0;
        reported = false;
        // The service hands pictures over bottom row first.
        const size_t rowBytes = static_cast<size_t>(width) * 4;
        flipped.resize(rgba.size());
        // With 720 rows, row 0 is copied to row 719 and row 719 to row 0.
        for (int row = 0; row < height; ++row) {
            std::memcpy(&flipped[(static_cast<size_t>(height) - 1 - row) * rowBytes], &rgba[row * rowBytes], rowBytes);
        }
        bool post = false;
        {
            std::lock_guard lock(capture->mutex);
            // flipped gets an older buffer back, so once the picture size settles the buffers are
            // reused.
            capture->latest.swap(flipped);
            capture->latestWidth = width;
            capture->latestHeight = height;
            capture->latestDeliveryTimeNs = capture->capture.lastDeliveryTimeNs();
            capture->fresh = true;
            post = !capture->posted && capture->scheduler;
            if (post) capture->posted = true;
        }
        // The scheduler is called after the lock is released, so the mutex is not held while
        // posting.
        if (post) {
            capture->scheduler->Post([weak] {
                if (auto alive = weak.lock()) Deliver(alive);
            });
            capture->scheduler->RequestEarlyFrame();
        }
    }
}

class V4l2CameraService final : public ICameraService {
public:
    // The threads hold their own shared pointers and would run on without the service; a
    // std::thread destroyed while still joinable would also end the program.
    ~V4l2CameraService() override {
        for (auto& [id, capture] : captures_) Halt(*capture);
    }

    // Linux has no camera permission prompt.
    void RequestPermission(std::function<void(bool granted)> answered) override {
        if (answered) answered(true);
    }

    // Desktop cameras face the user: every capture device counts as a front camera.
    CameraDeviceQuery Query(CameraCriterion criterion) override {
        CameraDeviceQuery query;
        if (criterion == CameraCriterion::Rear) return query;
        std::error_code error;
        std::vector<std::string> paths;
        for (const auto& entry : std::filesystem::directory_iterator("/dev", error)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("video", 0) == 0) paths.push_back(entry.path().string());
        }
        // Directory order is unspecified; sorting makes the first camera the same from call to
        // call. The order is by text, so /dev/video10 comes before /dev/video2.
        std::sort(paths.begin(), paths.end());
        for (const auto& path : paths) {
            if (IsCaptureDevice(path)) query.devices.push_back({path, true, 0.0f, 0.0f});
        }
        if (!query.devices.empty()) query.currentIndex = 0;
        return query;
    }

    void SetPreviewResolution(const std::string& uniqueId, int32_t width, int32_t height) override {
        Settings& s = settings_[uniqueId];
        s.width = width;
        s.height = height;
    }
    void SetPhotoResolution(const std::string&, int32_t, int32_t) override {}
    void SetFrameRate(const std::string& uniqueId, int32_t fps) override { settings_[uniqueId].fps = fps; }
    // The picture's orientation is the camera's own on a desktop.
    void SetOrientation(const std::string&, int32_t) override {}

    bool Start(const std::string& uniqueId, FrameHandler handler) override {
        // A second Start for the same id must first join the old thread and release the device, or
        // the map entry would be replaced under a running capture.
        Stop(uniqueId);
        auto capture = std::make_shared<Capture>();
        capture->id = uniqueId;
        const Settings& s = settings_[uniqueId];
        // Opened here, before the thread exists, so that failure can be returned to the caller and
        // the reader is still used by one thread at a time.
        if (!capture->capture.Open(uniqueId, s.width, s.height, s.fps)) {
            engine::LogError(std::string(kV4l2CameraServiceTag) + " cannot open camera '" + uniqueId + "'");
            return false;
        }
        capture->handler = std::move(handler);
        capture->scheduler = engine::Scheduler::Current();
        // Must be set before the thread starts, or the loop could end at its first test.
        capture->running = true;
        capture->thread = std::thread(CaptureLoop, capture);
        captures_[uniqueId] = capture;
        return true;
    }

    bool IsRunning(const std::string& uniqueId) const override {
        auto it = captures_.find(uniqueId);
        return it != captures_.end() && it->second->running;
    }

    void Stop(const std::string& uniqueId) override {
        auto it = captures_.find(uniqueId);
        if (it == captures_.end()) return;
        Halt(*it->second);
        captures_.erase(it);
    }

private:
    struct Settings {
        int width = 1280, height = 720, fps = 30;
    };

    // The order matters: the flag ends the loop, join waits for the last Read, and only then is
    // the device closed. Clearing the handler releases whatever it captured.
    static void Halt(Capture& capture) {
        capture.running = false;
        if (capture.thread.joinable()) capture.thread.join();
        capture.capture.Close();
        std::lock_guard lock(capture.mutex);
        capture.handler = nullptr;
    }

    std::map<std::string, Settings> settings_;
    std::map<std::string, std::shared_ptr<Capture>> captures_;
};

}  // namespace

std::shared_ptr<ICameraService> ICameraService::CreateDefault() { return std::make_shared<V4l2CameraService>(); }

}  // namespace platform
