#pragma once

#include "engine/async/Task.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// A finish with nothing to write: no picture was committed. No file is left.
class NothingRecordedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The recording kit's writer: takes pictures and sound stamped in nanoseconds from the writer's
// start and makes one file. Pictures are RGBA32 of frameSize, rows top-down; samples interleaved
// floats at the writer's sample rate and channel count. Frame commits come from the main thread,
// sample commits from an audio thread; a writer serialises them itself. Commits never wait for
// encoding. A commit to a writer that has failed throws std::runtime_error with the cause.
class MediaWriter {
public:
    virtual ~MediaWriter() = default;

    virtual std::pair<int, int> frameSize() const = 0;
    // `pixels` holds width * height * 4 bytes.
    virtual void CommitFrame(const std::vector<uint8_t>& pixels, int64_t timestamp) = 0;
    // `nativeBuffer` holds width * height * 4 bytes and need only live during the call.
    virtual void CommitFrame(const uint8_t* nativeBuffer, int64_t timestamp) = 0;
    // The same with the rows bottom-up, as a GPU read-back gives them. By default the rows are
    // turned into a top-down copy for CommitFrame; writers that can take them as they are do.
    virtual void CommitFrameBottomUp(const uint8_t* nativeBuffer, int64_t timestamp) {
        const auto [width, height] = frameSize();
        const size_t stride = static_cast<size_t>(width) * 4;
        std::vector<uint8_t> rows(stride * static_cast<size_t>(height));
        for (int y = 0; y < height; ++y) {
            std::copy_n(nativeBuffer + static_cast<size_t>(height - 1 - y) * stride, stride, rows.data() + y * stride);
        }
        CommitFrame(rows.data(), timestamp);
    }
    // A picture the writer may keep instead of copying (rows bottom-up when `bottomUp`); nobody
    // writes into the buffer while a writer holds it. By default it is copied like the commits
    // above; a writer that queues pictures keeps the buffer until it has encoded it.
    virtual void CommitFrameShared(std::shared_ptr<const std::vector<uint8_t>> pixels, bool bottomUp,
                                   int64_t timestamp) {
        if (bottomUp) {
            CommitFrameBottomUp(pixels->data(), timestamp);
        } else {
            CommitFrame(pixels->data(), timestamp);
        }
    }
    virtual void CommitSamples(const std::vector<float>& samples, int64_t timestamp) = 0;
    virtual void CommitSamples(const float* nativeBuffer, int sampleCount, int64_t timestamp) = 0;
    // Ends the recording; the task gives the path of the finished file, or fails (and then no
    // file is left). It completes on a worker thread. Called once.
    virtual engine::Task<std::string> FinishWriting() = 0;
};

}  // namespace platform
