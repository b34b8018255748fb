#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/camera/CameraMode.h"

namespace platform {

// One Video4Linux2 capture device, read through memory-mapped streaming buffers. Pictures come
// out as RGBA, top row first, whatever the device delivers (Motion-JPEG, YUYV, UYVY, RGB, BGR or
// grey). Not thread-safe: one thread opens, reads and closes it.
class V4l2Capture {
public:
    V4l2Capture() = default;
    ~V4l2Capture();
    V4l2Capture(const V4l2Capture&) = delete;
    V4l2Capture& operator=(const V4l2Capture&) = delete;

    // Opens `device` (a path such as "/dev/video0", or a bare index: "2" is "/dev/video2") in the
    // mode CameraMode::Choose picks among the modes the device lists (a 16:9 mode when it has one,
    // else the one nearest the asked size); a device that lists none is asked for about the asked
    // size and may choose a size of its own (see width(), height()). False, with the cause logged,
    // when the device cannot be opened or streamed.
    bool Open(const std::string& device, int width, int height, int fps);
    bool IsOpen() const { return fd_ >= 0; }
    // Waits up to `timeoutMs` for the next picture and writes it to `rgba` (width x height x 4).
    // False when no picture came in time or it could not be decoded (the picture is dropped).
    bool Read(std::vector<uint8_t>& rgba, int& width, int& height, int timeoutMs = 1000);
    void Close();
    // Steady-clock nanoseconds at which the device handed over the picture of the last successful Read.
    int64_t lastDeliveryTimeNs() const { return lastDeliveryTimeNs_; }
    // The modes the open device lists (sizes of stepwise ranges as the preferred 16:9 sizes inside).
    const std::vector<CameraMode>& modes() const { return modes_; }

    int width() const { return width_; }
    int height() const { return height_; }
    // The device's pixel format as its four characters ("MJPG", "YUYV"...), empty when closed.
    std::string format() const;

    // Converts one picture of pixel format `fourcc` (a V4L2_PIX_FMT_ code), `stride` bytes per row
    // (ignored for Motion-JPEG), to RGBA. False for a format this class does not read, a picture
    // smaller than its size says, or a JPEG that does not decode to width x height.
    static bool ToRgba(uint32_t fourcc, const uint8_t* data, size_t size, int width, int height, int stride,
                       std::vector<uint8_t>& rgba);

private:
    struct Buffer {
        void* start = nullptr;
        size_t length = 0;
    };

    bool Fail(const std::string& what);

    std::string path_;
    int fd_ = -1;
    int width_ = 0, height_ = 0, stride_ = 0;
    uint32_t fourcc_ = 0;
    bool streaming_ = false;
    std::vector<Buffer> buffers_;
    int failedDecodes_ = 0;
    int64_t lastDeliveryTimeNs_ = 0;
    std::vector<CameraMode> modes_;
};

}  // namespace platform
