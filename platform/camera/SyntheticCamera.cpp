/*
 * Simulates the camera library with one process-wide State behind a mutex. CreateCamera must come
 * before OpenCamera, which starts a thread in CameraLoop; that thread waits for requested frames
 * or for the next time slot, generates pixels and calls the callback with the mutex released.
 * Deliver and the loop meet through two condition variables: `wake` carries requests to the
 * thread, `done` reports back when the batch has ended. Closing joins the thread before any buffer
 * is freed.
 */
#include "platform/camera/SyntheticCamera.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {
namespace {

constexpr const char* kSyntheticCameraTag = "[SyntheticCamera]";

// Shared by the calling threads and the camera thread; the settings are read afresh for each batch
// or frame, which is how a change reaches a running session.
struct State {
    // Guarded by mutex.
    std::mutex mutex;
    std::condition_variable wake;     // to the camera thread
    std::condition_variable done;     // to a waiting Deliver
    SyntheticCamera::Mode mode = SyntheticCamera::Mode::Stepped;
    int fps = 30;
    int burst = 1;
    bool sizeOverride = false;
    int overrideWidth = 0, overrideHeight = 0;
    bool openFails = false;
    bool connected = true;
    int previewWidth = 1280, previewHeight = 720;
    bool front = true;
    int32_t orientation = 0;
    // Set by CreateCamera and cleared only by Reset, so a closed camera can be opened again
    // without another CreateCamera.
    bool created = false;
    bool open = false;
    // True only while StopLocked waits for the thread to end; it is cleared after the join so that
    // the next session can run.
    bool stopping = false;
    int requested = 0;    // stepped frames still to deliver
    int delivering = 0;   // frames of the current Deliver not yet returned
    int openCount = 0;
    int64_t delivered = 0;
    TrovaCameraBridge_OnFrameAvailable callback = nullptr;
    void* context = nullptr;
    std::array<std::vector<uint8_t>, SyntheticCamera::kBufferCount> buffers;
    // Index of the buffer to fill next. It wraps from 7 to 0, so a buffer is overwritten only
    // after the seven others have been used.
    size_t next = 0;
    std::thread thread;
};

State& S() {
    static State* state = new State();  // lives for the process: camera threads may outlive statics
    return *state;
}

void FrameSize(State& s, int& w, int& h) {
    w = s.sizeOverride ? s.overrideWidth : s.previewWidth;
    h = s.sizeOverride ? s.overrideHeight : s.previewHeight;
}

// Fills the next buffer with frame `index`; returns it (null for a frame without pixels).
const uint8_t* Generate(State& s, int64_t index, int w, int h) {
    // With both sides zero or negative there is no buffer and the ring does not advance. With just
    // one such side the callback gets a non-null buffer of four zero bytes.
    if (w <= 0 || h <= 0) {
        if (w <= 0 && h <= 0) return nullptr;
        std::vector<uint8_t>& empty = s.buffers[s.next];
        empty.assign(4, 0);
        s.next = (s.next + 1) % s.buffers.size();
        return empty.data();
    }
    std::vector<uint8_t>& out = s.buffers[s.next];
    s.next = (s.next + 1) % s.buffers.size();
    out.resize(static_cast<size_t>(w) * h * 4);
    const uint8_t mark = SyntheticCamera::FrameMark(index);
    for (int row = 0; row < h; ++row) {
        const int y = h - 1 - row;  // bottom row first
        // The top picture row gives 0 and the bottom one 255: with h = 4, buffer row 0 is y = 3,
        // so 3 * 255 / 3 = 255. A height of 1 takes 0 to avoid dividing by zero; the width is
        // treated likewise below.
        const auto b = static_cast<uint8_t>(h > 1 ? y * 255 / (h - 1) : 0);
        uint8_t* p = &out[static_cast<size_t>(row) * w * 4];
        for (int x = 0; x < w; ++x, p += 4) {
            p[0] = mark;
            p[1] = static_cast<uint8_t>(w > 1 ? x * 255 / (w - 1) : 0);
            p[2] = b;
            p[3] = 255;
        }
    }
    return out.data();
}

// Body of the camera thread. It holds the mutex except while waiting and during the callback, so
// each check of the state sees a consistent picture.
void CameraLoop() {
    State& s = S();
    std::unique_lock lock(s.mutex);
    auto due = std::chrono::steady_clock::now();
    while (!s.stopping) {
        int frames = 0;
        if (s.mode == SyntheticCamera::Mode::Stepped) {
            s.wake.wait(lock, [&] { return s.stopping || s.requested > 0; });
            if (s.stopping) break;
            // Takes the whole request at once; requests made while this batch runs add up in
            // `requested` for the next round.
            frames = s.requested;
            s.requested = 0;
        } else {
            if (s.fps <= 0) {
                // SetRate does not signal `wake`, so a paused flow looks at the rate again every
                // 20 ms.
                s.wake.wait_for(lock, std::chrono::milliseconds(20));
                continue;
            }
            // Each deadline is built on the previous one, not on the current time, so time spent
            // in callbacks does not add up as drift. At 50 fps the deadlines lie 20 ms apart.
            due += std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(1.0 / s.fps));
            s.wake.wait_until(lock, due, [&] { return s.stopping; });
            if (s.stopping) break;
            frames = std::max(1, s.burst);
        }
        // Stop and disconnect are checked before every frame, because either can happen while the
        // callback runs unlocked.
        for (int i = 0; i < frames && !s.stopping; ++i) {
            if (!s.connected) break;
            int w = 0, h = 0;
            FrameSize(s, w, h);
            const int64_t index = s.delivered;
            const uint8_t* buffer = Generate(s, index, w, h);
            auto callback = s.callback;
            void* context = s.context;
            // The callback may itself take this mutex, for example through GetCurrentSize, and a
            // slow one must not block the main thread's calls. The callback and context were
            // copied above while the lock was held.
            lock.unlock();
            callback(context, buffer, w, h);
            lock.lock();
            // Counted after the callback returns, so deliveredCount covers completed callbacks
            // only, and frame k runs while the count is still k.
            ++s.delivered;
            if (s.delivering > 0) --s.delivering;
        }
        // Frames a disconnect or stop cut off are never delivered.
        s.delivering = 0;
        s.done.notify_all();
    }
    // The breaks on `stopping` skip the notification inside the loop, so a waiting Deliver is
    // released here.
    s.delivering = 0;
    s.done.notify_all();
}

// Ends the session, if one is open. The caller holds the lock and holds it again on return, but it
// is released during the join because the thread needs the mutex to leave its loop. It must not be
// reached from the frame callback, where the thread would join itself.
void StopLocked(std::unique_lock<std::mutex>& lock) {
    State& s = S();
    if (!s.open) return;
    s.stopping = true;
    s.wake.notify_all();
    std::thread thread = std::move(s.thread);
    lock.unlock();
    if (thread.joinable()) thread.join();
    lock.lock();
    s.open = false;
    s.stopping = false;
    s.callback = nullptr;
    s.context = nullptr;
}

// Call it with the mutex held and the thread stopped. Swapping with an empty vector gives the
// memory back, which clear() would not do.
void FreeBuffers() {
    for (auto& buffer : S().buffers) std::vector<uint8_t>().swap(buffer);
}

// The C API.
void InitBridge() {}
// Preview size, rate and the other settings survive this call; only the session and its buffers
// go.
void CreateCamera() {
    std::unique_lock lock(S().mutex);
    StopLocked(lock);
    FreeBuffers();
    S().created = true;
}
void SetPreviewSize(int32_t width, int32_t height) {
    std::lock_guard lock(S().mutex);
    if (width > 0 && height > 0) {
        S().previewWidth = width;
        S().previewHeight = height;
    }
}
void SetIsFrontCamera(int32_t isFront) {
    std::lock_guard lock(S().mutex);
    S().front = isFront != 0;
}
void SetTargetFps(int32_t fps) {
    std::lock_guard lock(S().mutex);
    if (fps > 0) S().fps = fps;
}
void SetIsHandleOrientation(int32_t) {}
void SetScreenOrientation(int32_t degree) {
    std::lock_guard lock(S().mutex);
    S().orientation = degree;
}
int32_t OpenCamera(TrovaCameraBridge_OnFrameAvailable callback, void* context) {
    std::unique_lock lock(S().mutex);
    State& s = S();
    // These checks come before StopLocked, so a refused open leaves a running session untouched.
    if (!s.created || !callback || s.openFails || !s.connected) return 0;
    StopLocked(lock);
    s.callback = callback;
    s.context = context;
    // Drops frames requested from an earlier session, which would otherwise come out of the new
    // one unasked.
    s.requested = 0;
    s.open = true;
    ++s.openCount;
    s.thread = std::thread(CameraLoop);
    return 1;
}
void GetCurrentSize(int32_t* width, int32_t* height) {
    std::lock_guard lock(S().mutex);
    int w = 0, h = 0;
    FrameSize(S(), w, h);
    if (width) *width = w;
    if (height) *height = h;
}
int32_t GetSensorOrientation() { return 0; }
// The configured pace, not a measurement: 30 fps with a burst of 2 gives 60. Stepped mode has no
// pace and gives 0.
float GetFps() {
    std::lock_guard lock(S().mutex);
    return S().open && S().connected && S().mode == SyntheticCamera::Mode::FreeRunning
               ? static_cast<float>(S().fps * std::max(1, S().burst))
               : 0.0f;
}
void CloseCamera() {
    std::unique_lock lock(S().mutex);
    StopLocked(lock);
    FreeBuffers();
}

// Filled by position, so the order must follow the members of the struct. Several setters share
// one signature, and swapping two of them would still compile.
const TrovaCameraBridgeApi kApi{
    &InitBridge,           &CreateCamera, &SetPreviewSize, &SetIsFrontCamera,     &SetTargetFps, &SetIsHandleOrientation,
    &SetScreenOrientation, &OpenCamera,   &GetCurrentSize, &GetSensorOrientation, &GetFps,       &CloseCamera,
};

}  // namespace

const TrovaCameraBridgeApi& SyntheticCamera::Api() { return kApi; }

void SyntheticCamera::Reset() {
    // Runs before the lock below is taken, because CloseCamera locks the same non-recursive mutex.
    CloseCamera();
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.mode = Mode::Stepped;
    s.fps = 30;
    s.burst = 1;
    s.sizeOverride = false;
    s.openFails = false;
    s.connected = true;
    s.previewWidth = 1280;
    s.previewHeight = 720;
    s.front = true;
    s.orientation = 0;
    s.created = false;
    s.openCount = 0;
    s.delivered = 0;
}

void SyntheticCamera::SetMode(Mode mode) {
    std::lock_guard lock(S().mutex);
    S().mode = mode;
    S().wake.notify_all();
}

// A burst below 1 is raised here, while fps is kept as given because zero or less means a paused
// flow.
void SyntheticCamera::SetRate(int fps, int burst) {
    std::lock_guard lock(S().mutex);
    S().fps = fps;
    S().burst = std::max(1, burst);
}

void SyntheticCamera::SetFrameSize(int width, int height) {
    std::lock_guard lock(S().mutex);
    S().sizeOverride = true;
    S().overrideWidth = width;
    S().overrideHeight = height;
}

void SyntheticCamera::ClearFrameSize() {
    std::lock_guard lock(S().mutex);
    S().sizeOverride = false;
}

void SyntheticCamera::SetOpenFails(bool fails) {
    std::lock_guard lock(S().mutex);
    S().openFails = fails;
}

// The session stays open but silent: the loop sees `connected` before its next frame. A repeated
// call returns early and so logs nothing.
void SyntheticCamera::Disconnect() {
    {
        std::lock_guard lock(S().mutex);
        if (!S().connected) return;
        S().connected = false;
    }
    engine::LogWarning(std::string(kSyntheticCameraTag) + " camera disconnected; no more frames");
}

void SyntheticCamera::Reconnect() {
    std::lock_guard lock(S().mutex);
    S().connected = true;
}

// Blocks until the batch ends, so it must not be called from the frame callback. The result is the
// growth of the counter: with 10 delivered before, Deliver(3) gives 13 - 10 = 3, but 1 if the
// camera disconnects during the first callback.
int SyntheticCamera::Deliver(int count) {
    State& s = S();
    std::unique_lock lock(s.mutex);
    if (!s.open || !s.connected || count <= 0 || s.mode != Mode::Stepped) return 0;
    const int64_t before = s.delivered;
    s.requested += count;
    s.delivering += count;
    s.wake.notify_all();
    s.done.wait(lock, [&] { return s.delivering == 0 || !s.open; });
    return static_cast<int>(s.delivered - before);
}

bool SyntheticCamera::isOpen() {
    std::lock_guard lock(S().mutex);
    return S().open;
}

int SyntheticCamera::openCount() {
    std::lock_guard lock(S().mutex);
    return S().openCount;
}

int64_t SyntheticCamera::deliveredCount() {
    std::lock_guard lock(S().mutex);
    return S().delivered;
}

int32_t SyntheticCamera::lastScreenOrientation() {
    std::lock_guard lock(S().mutex);
    return S().orientation;
}

bool SyntheticCamera::lastIsFrontCamera() {
    std::lock_guard lock(S().mutex);
    return S().front;
}

}  // namespace platform
