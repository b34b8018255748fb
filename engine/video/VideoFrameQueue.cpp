/*
 * Runs a decoder on a worker thread and passes its pictures to the owner through a small bounded
 * queue. Mutex-guarded flags carry seek and stop requests to Run, and one condition variable
 * signals both directions. The lock is released during decoding, so the owner can take waiting
 * pictures meanwhile.
 */
#include "engine/video/VideoFrameQueue.h"

namespace engine {

VideoFrameQueue::VideoFrameQueue(std::shared_ptr<VideoDecoder> decoder)
    : decoder_(std::move(decoder)),
      frameRate_(decoder_->frameRate()),
      frameCount_(decoder_->frameCount()),
      worker_([this] { Run(); }) {}

// The flag makes Run return, and Abort frees a worker blocked in a read, which would otherwise
// hold up the join.
VideoFrameQueue::~VideoFrameQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    decoder_->Abort();
    changed_.notify_all();
    worker_.join();
}

bool VideoFrameQueue::Next(VideoFrame& frame) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !frames_.empty() || (ended_ && !seekPending_); });
    if (frames_.empty()) return false;
    frame = std::move(frames_.front());
    frames_.pop_front();
    lock.unlock();
    changed_.notify_all();
    return true;
}

bool VideoFrameQueue::SeekToFrame(int64_t index) {
    std::unique_lock lock(mutex_);
    seekPending_ = true;
    seekTarget_ = index;
    frames_.clear();
    changed_.notify_all();
    changed_.wait(lock, [this] { return !seekPending_; });
    return seekResult_;
}

void VideoFrameQueue::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // After the clip has ended the worker sleeps until a seek clears `ended_` or the queue is
        // destroyed.
        changed_.wait(lock, [this] { return stopping_ || seekPending_ || (!ended_ && frames_.size() < kCapacity); });
        if (stopping_) return;
        if (seekPending_) {
            const int64_t target = seekTarget_;
            lock.unlock();
            const bool ok = decoder_->SeekToFrame(target);
            lock.lock();
            frames_.clear();
            ended_ = false;
            seekResult_ = ok;
            seekPending_ = false;
            changed_.notify_all();
            continue;
        }
        lock.unlock();
        VideoFrame frame;
        const bool ok = decoder_->ReadFrame(frame);
        lock.lock();
        // A seek asked for meanwhile makes this frame stale.
        if (seekPending_) continue;
        if (ok) frames_.push_back(std::move(frame));
        else ended_ = true;
        changed_.notify_all();
    }
}

}  // namespace engine
