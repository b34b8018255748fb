/*
 * Drives a V4L2 capture device from opening to RGBA pictures. Open negotiates format and size,
 * maps the driver's buffers, queues them and starts the stream; Read takes out one filled buffer,
 * converts it from mapped memory and queues it again. The buffers thus circulate between driver
 * and reader, and one not given back is lost to the stream. ToRgba needs no open device: it
 * decodes JPEG through libjpeg and unpacks the raw formats itself. Failures that end Open go
 * through Fail, which closes what was set up so far, so Open leaves either a streaming device or a
 * closed one.
 */
#include "platform/camera/V4l2Capture.h"

#include "engine/base/Log.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <chrono>
#include <cstring>
#include <optional>

#include <jpeglib.h>

namespace platform {
namespace {

constexpr const char* kV4l2CaptureTag = "[V4l2Capture]";
constexpr unsigned kBufferCount = 4;

// A signal can interrupt an ioctl before it has done its work; EINTR therefore means try again,
// not failure.
int Xioctl(int fd, unsigned long request, void* argument) {
    int result;
    do {
        result = ::ioctl(fd, request, argument);
    } while (result < 0 && errno == EINTR);
    return result;
}

uint8_t Clamp(int value) { return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value); }

// BT.601, studio range, in fixed point.
void YuvToRgba(int y, int u, int v, uint8_t* out) {
    // The factors are scaled by 256 and the 128 rounds the later shift. Y 16 gives 128 >> 8 = 0
    // and Y 235 gives 65390 >> 8 = 255 when U and V are 128, so studio range spreads over the full
    // 0 to 255.
    const int c = 298 * (y - 16) + 128;
    const int d = u - 128;
    const int e = v - 128;
    out[0] = Clamp((c + 409 * e) >> 8);
    out[1] = Clamp((c - 100 * d - 208 * e) >> 8);
    // Results can leave the byte range, which is why each is clamped: Y 81, U 90, V 240 gives
    // (19498 - 19608) >> 8 = -1 here, stored as 0.
    out[2] = Clamp((c + 516 * d) >> 8);
    out[3] = 255;
}

// Packed 4:2:2 (two pixels in four bytes); `order` gives the byte offsets of Y0, U, Y1, V.
void Packed422ToRgba(const uint8_t* data, int width, int height, int stride, const int (&order)[4], uint8_t* out) {
    for (int row = 0; row < height; ++row) {
        const uint8_t* in = data + static_cast<size_t>(row) * stride;
        uint8_t* pixel = out + static_cast<size_t>(row) * width * 4;
        // Both pixels of a group share one U and V. At width 5 the loop writes four pixels from
        // two groups and leaves in and pixel at the third.
        for (int x = 0; x + 1 < width; x += 2, in += 4, pixel += 8) {
            YuvToRgba(in[order[0]], in[order[1]], in[order[3]], pixel);
            YuvToRgba(in[order[2]], in[order[1]], in[order[3]], pixel + 4);
        }
        // The last pixel of an odd width uses the first Y of a group whose second Y is padding.
        if (width % 2 == 1) YuvToRgba(in[order[0]], in[order[1]], in[order[3]], pixel);
    }
}

// manager must stay the first member: libjpeg passes back a pointer to it, which JpegFail casts to
// the whole struct.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg requires that error_exit does not return, and its default ends the process. Jumping back
// into DecodeJpeg turns a broken picture into a plain false.
void JpegFail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
// Cameras' Motion-JPEG often has small faults (a missing end marker); the picture still decodes.
void JpegQuiet(j_common_ptr) {}

// Only plain locals here: the error path leaves through longjmp.
bool DecodeJpeg(const uint8_t* data, size_t size, int width, int height, uint8_t* out) {
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JpegFail;
    error.manager.output_message = JpegQuiet;
    // setjmp returns 0 on the direct call and 1 when JpegFail jumps back here. It stands before
    // the decoding calls because the jump needs a target that is already set.
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    // A libjpeg-turbo extension: rows come out as four bytes per pixel with alpha 255, so they can
    // be decoded straight into the result.
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    // out has room for exactly width x height pixels. A JPEG of another size would overrun it or
    // leave part of it unwritten.
    if (static_cast<int>(info.output_width) != width || static_cast<int>(info.output_height) != height) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out + static_cast<size_t>(info.output_scanline) * width * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// The first character sits in the lowest byte: 0x56595559 reads as "YUYV". FourCcCode is the
// inverse and gives 0 for text that is not four characters long.
std::string FourCc(uint32_t code) {
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i) text[i] = static_cast<char>((code >> (8 * i)) & 0xFF);
    return text;
}

uint32_t FourCcCode(const std::string& text) {
    if (text.size() != 4) return 0;
    return v4l2_fourcc(text[0], text[1], text[2], text[3]);
}

// Every size the device lists for each offered format; a stepwise or continuous range stands for
// the preferred 16:9 sizes inside it and its largest size.
std::vector<CameraMode> ListModes(int fd, const std::vector<uint32_t>& formats) {
    std::vector<CameraMode> modes;
    for (uint32_t fourcc : formats) {
        v4l2_frmsizeenum size{};
        size.pixel_format = fourcc;
        // The driver ends the list by failing the ioctl, so a device that lists no sizes for a
        // format adds no modes for it.
        for (size.index = 0; Xioctl(fd, VIDIOC_ENUM_FRAMESIZES, &size) == 0; ++size.index) {
            if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
                modes.push_back({static_cast<int32_t>(size.discrete.width), static_cast<int32_t>(size.discrete.height), FourCc(fourcc)});
                continue;
            }
            const v4l2_frmsize_stepwise& range = size.stepwise;
            // A range from 160 to 1920 in steps of 16 holds 1280, as 1120 is divisible by 16, but
            // not 1366, as 1206 is not. The lower bound is tested first because the unsigned
            // subtraction would wrap; a step of 0 or 1 skips the division.
            auto inside = [&](uint32_t value, uint32_t low, uint32_t high, uint32_t step) {
                return value >= low && value <= high && (step <= 1 || (value - low) % step == 0);
            };
            for (const CameraMode& wanted : CameraMode::PreferredModes()) {
                const auto w = static_cast<uint32_t>(wanted.width), h = static_cast<uint32_t>(wanted.height);
                if (inside(w, range.min_width, range.max_width, range.step_width) &&
                    inside(h, range.min_height, range.max_height, range.step_height) && wanted.format == FourCc(fourcc))
                    modes.push_back(wanted);
            }
            // Added even when no preferred size fits, so that the format still appears. If the
            // largest size is itself a preferred one, it is listed twice.
            modes.push_back({static_cast<int32_t>(range.max_width), static_cast<int32_t>(range.max_height), FourCc(fourcc)});
            // A range is a format's single entry, unlike discrete sizes, which go on at the next
            // index.
            break;
        }
    }
    return modes;
}

// The formats read here, the ones that need the least bandwidth for a large picture first.
constexpr uint32_t kPreferred[] = {V4L2_PIX_FMT_MJPEG, V4L2_PIX_FMT_JPEG, V4L2_PIX_FMT_YUYV, V4L2_PIX_FMT_UYVY,
                                   V4L2_PIX_FMT_RGB24, V4L2_PIX_FMT_BGR24, V4L2_PIX_FMT_GREY};

}  // namespace

V4l2Capture::~V4l2Capture() { Close(); }

std::string V4l2Capture::format() const { return fd_ >= 0 ? FourCc(fourcc_) : std::string(); }

// errno is saved first because building the message, logging and closing can change it. Callers
// whose failure comes from a check and not a system call set errno to 0 beforehand, so that no
// stale cause is printed. The constant false lets them write return Fail(...).
bool V4l2Capture::Fail(const std::string& what) {
    const int cause = errno;
    engine::LogError(std::string(kV4l2CaptureTag) + " " + path_ + ": " + what + (cause ? std::string(": ") + std::strerror(cause) : ""));
    Close();
    return false;
}

bool V4l2Capture::Open(const std::string& device, int width, int height, int fps) {
    Close();
    // One to three digits count as an index: "2" opens /dev/video2, while "0123" or a path is used
    // as it stands.
    const bool isIndex = !device.empty() && device.size() < 4 && device.find_first_not_of("0123456789") == std::string::npos;
    path_ = isIndex ? "/dev/video" + device : device;
    errno = 0;
    fd_ = ::open(path_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return Fail("cannot open the device");

    v4l2_capability caps{};
    if (Xioctl(fd_, VIDIOC_QUERYCAP, &caps) < 0) return Fail("not a video device");
    const uint32_t flags = (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
    errno = 0;
    if (!(flags & V4L2_CAP_VIDEO_CAPTURE)) return Fail("not a capture device");
    if (!(flags & V4L2_CAP_STREAMING)) return Fail("the device cannot stream");

    std::vector<uint32_t> offered;
    v4l2_fmtdesc description{};
    description.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    for (; Xioctl(fd_, VIDIOC_ENUM_FMT, &description) == 0; ++description.index) offered.push_back(description.pixelformat);
    modes_ = ListModes(fd_, offered);
    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    bool chosen = false;
    // VIDIOC_S_FMT may succeed and still change what was asked, so the pixel format is compared
    // afterwards. A changed size is accepted: format keeps the driver's answer, and the size and
    // stride used later are read from it.
    auto trySet = [&](uint32_t fourcc, int w, int h) {
        format = {};
        format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        format.fmt.pix.width = static_cast<uint32_t>(w);
        format.fmt.pix.height = static_cast<uint32_t>(h);
        format.fmt.pix.pixelformat = fourcc;
        format.fmt.pix.field = V4L2_FIELD_ANY;
        return Xioctl(fd_, VIDIOC_S_FMT, &format) == 0 && format.fmt.pix.pixelformat == fourcc;
    };
    if (const std::optional<CameraMode> mode = CameraMode::Choose(modes_, width, height)) {
        chosen = trySet(FourCcCode(mode->format), mode->width, mode->height);
        if (chosen && (static_cast<int>(format.fmt.pix.width) != mode->width || static_cast<int>(format.fmt.pix.height) != mode->height)) {
            engine::LogWarning(std::string(kV4l2CaptureTag) + " " + path_ + ": asked for " + mode->ToString() + ", the device gave " +
                               std::to_string(format.fmt.pix.width) + "x" + std::to_string(format.fmt.pix.height));
        }
    }
    // The fallback for when no listed mode was chosen or the device refused it. It asks for the
    // caller's size in each readable format the device offers and stops at the first one accepted.
    for (uint32_t wanted : kPreferred) {
        if (chosen) break;
        if (std::find(offered.begin(), offered.end(), wanted) == offered.end()) continue;
        chosen = trySet(wanted, width, height);
    }
    // The format enumeration ends with a failed ioctl, which leaves errno set.
    errno = 0;
    if (!chosen) {
        std::string list;
        for (uint32_t code : offered) list += (list.empty() ? "" : ", ") + FourCc(code);
        return Fail("offers no pixel format this game reads (" + (list.empty() ? std::string("none") : list) + ")");
    }
    fourcc_ = format.fmt.pix.pixelformat;
    width_ = static_cast<int>(format.fmt.pix.width);
    height_ = static_cast<int>(format.fmt.pix.height);
    stride_ = static_cast<int>(format.fmt.pix.bytesperline);
    if (width_ <= 0 || height_ <= 0) return Fail("the device gave an empty picture size");

    // Zero or less keeps the device's own rate. 30 is sent as a frame time of 1/30 second; a
    // refusal is only logged, as pictures still come.
    if (fps > 0) {
        v4l2_streamparm rate{};
        rate.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        rate.parm.capture.timeperframe = {1, static_cast<uint32_t>(fps)};
        if (Xioctl(fd_, VIDIOC_S_PARM, &rate) < 0) {
            engine::LogWarning(std::string(kV4l2CaptureTag) + " " + path_ + ": the frame rate cannot be set; the device's own is used");
        }
    }

    // Requested after the format is set, because the driver sizes its buffers by it. The driver
    // may change count, so the code below goes by the returned number and not by kBufferCount.
    v4l2_requestbuffers request{};
    request.count = kBufferCount;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    if (Xioctl(fd_, VIDIOC_REQBUFS, &request) < 0) return Fail("no streaming buffers");
    errno = 0;
    // With a single buffer the driver would have none to fill while Read converts a picture.
    if (request.count < 2) return Fail("too few streaming buffers");
    for (unsigned i = 0; i < request.count; ++i) {
        v4l2_buffer buffer{};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        buffer.index = i;
        if (Xioctl(fd_, VIDIOC_QUERYBUF, &buffer) < 0) return Fail("cannot query a streaming buffer");
        void* start = ::mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, buffer.m.offset);
        if (start == MAP_FAILED) return Fail("cannot map a streaming buffer");
        // Recorded before the buffer is queued, so that a failure on the next line still has it
        // unmapped by Close.
        buffers_.push_back({start, buffer.length});
        // Buffers must be queued before the stream starts, as the driver fills only queued ones.
        if (Xioctl(fd_, VIDIOC_QBUF, &buffer) < 0) return Fail("cannot queue a streaming buffer");
    }
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (Xioctl(fd_, VIDIOC_STREAMON, &type) < 0) return Fail("cannot start streaming");
    streaming_ = true;
    engine::LogInfo(std::string(kV4l2CaptureTag) + " " + path_ + ": " + std::to_string(width_) + "x" + std::to_string(height_) + " " +
                FourCc(fourcc_));
    return true;
}

bool V4l2Capture::Read(std::vector<uint8_t>& rgba, int& width, int& height, int timeoutMs) {
    if (fd_ < 0) return false;
    pollfd waiting{fd_, POLLIN, 0};
    // Ends on a timeout, and also when poll reports just an error state, which happens without
    // waiting.
    if (::poll(&waiting, 1, timeoutMs) <= 0 || !(waiting.revents & POLLIN)) return false;
    v4l2_buffer buffer{};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    if (Xioctl(fd_, VIDIOC_DQBUF, &buffer) < 0) return false;
    // Taken right after the buffer is handed over, so the time spent on conversion does not count.
    const int64_t delivered =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    bool converted = false;
    if (buffer.index < buffers_.size() && !(buffer.flags & V4L2_BUF_FLAG_ERROR)) {
        // bytesused comes from the driver; capping it at the mapped length keeps the conversion
        // inside the mapping.
        const size_t used = std::min<size_t>(buffer.bytesused, buffers_[buffer.index].length);
        converted = ToRgba(fourcc_, static_cast<const uint8_t*>(buffers_[buffer.index].start), used, width_, height_,
                           stride_, rgba);
    }
    // Queued again only after conversion, since the driver may overwrite the buffer from here on,
    // but also when conversion failed: otherwise a few broken pictures would use up the buffers
    // and stop the stream.
    Xioctl(fd_, VIDIOC_QBUF, &buffer);
    if (!converted) {
        // Said once in a while: a camera that keeps sending broken pictures would flood the log.
        if (failedDecodes_++ % 300 == 0) {
            // Logged for the 1st, 301st and 601st failure, about every ten seconds at 30 pictures
            // a second. Neither a good picture nor Close resets the count.
            engine::LogWarning(std::string(kV4l2CaptureTag) + " " + path_ + ": a " + FourCc(fourcc_) + " picture could not be read");
        }
        return false;
    }
    width = width_;
    height = height_;
    lastDeliveryTimeNs_ = delivered;
    return true;
}

// Can be called repeatedly, and on a half-opened device. The stream is stopped before its buffers
// are unmapped, and the descriptor is closed last. path_ and the last delivery time are kept.
void V4l2Capture::Close() {
    if (fd_ >= 0 && streaming_) {
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        Xioctl(fd_, VIDIOC_STREAMOFF, &type);
    }
    streaming_ = false;
    for (const Buffer& buffer : buffers_) ::munmap(buffer.start, buffer.length);
    buffers_.clear();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    width_ = height_ = stride_ = 0;
    fourcc_ = 0;
    modes_.clear();
}

bool V4l2Capture::ToRgba(uint32_t fourcc, const uint8_t* data, size_t size, int width, int height, int stride,
                         std::vector<uint8_t>& rgba) {
    if (data == nullptr || width <= 0 || height <= 0) return false;
    rgba.resize(static_cast<size_t>(width) * height * 4);
    uint8_t* out = rgba.data();
    // JPEG data has no fixed row length, so the stride and size checks below do not apply to it.
    if (fourcc == V4L2_PIX_FMT_MJPEG || fourcc == V4L2_PIX_FMT_JPEG) return DecodeJpeg(data, size, width, height, out);

    int bytesPerPixel = 0;
    switch (fourcc) {
        case V4L2_PIX_FMT_YUYV:
        case V4L2_PIX_FMT_UYVY: bytesPerPixel = 2; break;
        case V4L2_PIX_FMT_RGB24:
        case V4L2_PIX_FMT_BGR24: bytesPerPixel = 3; break;
        case V4L2_PIX_FMT_GREY: bytesPerPixel = 1; break;
        default: return false;
    }
    // 4:2:2 rows are made of whole four-byte groups: width 5 takes (5 + 1) / 2 * 4 = 12 bytes, not
    // 10.
    const int rowBytes = bytesPerPixel == 2 ? (width + 1) / 2 * 4 : width * bytesPerPixel;
    // Covers a device that reports no stride, or one too small for a row.
    if (stride < rowBytes) stride = rowBytes;
    // The last row needs no padding after it: 640x480 YUYV with stride 1344 takes 1344 * 479 +
    // 1280 = 645056 bytes.
    if (size < static_cast<size_t>(stride) * (height - 1) + rowBytes) return false;

    switch (fourcc) {
        case V4L2_PIX_FMT_YUYV: Packed422ToRgba(data, width, height, stride, {0, 1, 2, 3}, out); return true;
        case V4L2_PIX_FMT_UYVY: Packed422ToRgba(data, width, height, stride, {1, 0, 3, 2}, out); return true;
        default: break;
    }
    const bool bgr = fourcc == V4L2_PIX_FMT_BGR24;
    for (int row = 0; row < height; ++row) {
        const uint8_t* in = data + static_cast<size_t>(row) * stride;
        uint8_t* pixel = out + static_cast<size_t>(row) * width * 4;
        for (int x = 0; x < width; ++x, in += bytesPerPixel, pixel += 4) {
            if (bytesPerPixel == 1) {
                pixel[0] = pixel[1] = pixel[2] = in[0];
            } else {
                pixel[0] = in[bgr ? 2 : 0];
                pixel[1] = in[1];
                pixel[2] = in[bgr ? 0 : 2];
            }
            pixel[3] = 255;
        }
    }
    return true;
}

}  // namespace platform
