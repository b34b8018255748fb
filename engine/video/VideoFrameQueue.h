#pragma once

#include "engine/video/VideoDecoder.h"
#include "engine/video/VideoFrame.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace engine {

// Decodes ahead on its own thread: a few frames wait, converted, for the owner to take in order,
// so decoding runs beside the frame loop. Next and SeekToFrame block until the worker has what
// they ask for, so what the owner sees does not depend on timing. One owner thread.
class VideoFrameQueue {
public:
    static constexpr size_t kCapacity = 3;

    // Takes an open decoder, which nobody else may use from then on.
    explicit VideoFrameQueue(std::shared_ptr<VideoDecoder> decoder);
    // Stops and joins the worker.
    ~VideoFrameQueue();
    VideoFrameQueue(const VideoFrameQueue&) = delete;
    VideoFrameQueue& operator=(const VideoFrameQueue&) = delete;

    double frameRate() const { return frameRate_; }
    int64_t frameCount() const { return frameCount_; }

    // The next frame; false at the end of the clip.
    bool Next(VideoFrame& frame);
    // Positions so that Next returns frame `index` (or the first after it); false when it fails.
    bool SeekToFrame(int64_t index);

private:
    void Run();

    std::shared_ptr<VideoDecoder> decoder_;  // used by the worker only
    const double frameRate_;
    const int64_t frameCount_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<VideoFrame> frames_;
    bool ended_ = false;
    bool stopping_ = false;
    bool seekPending_ = false;
    int64_t seekTarget_ = 0;
    bool seekResult_ = false;
    std::thread worker_;
};

}  // namespace engine
