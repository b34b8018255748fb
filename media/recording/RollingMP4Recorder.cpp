/*
 * Runs overlapping writers against one clock, with the oldest writer's file as the result. Picture
 * and sample commits take the same lock, let the bookkeeping start a due writer and retire expired
 * ones, then hand the data to each queued writer, stamped relative to that writer's own start.
 * Retired writers go to a background coroutine that finishes them and deletes their files.
 * FinishWriting empties the queue, so it can succeed only once, and commits after it reach no
 * writer.
 */
#include "media/recording/RollingMP4Recorder.h"

#include "engine/async/Awaitables.h"
#include "engine/base/FailureReport.h"
#include "platform/recording/FixedIntervalClock.h"
#include "platform/recording/MP4Writer.h"

#include <filesystem>
#include <stdexcept>

namespace Fizzmoor::Common {
namespace {

// Finishes writers that are not the result and deletes their files.
engine::Task<void> FinishAndDelete(std::vector<std::shared_ptr<platform::MediaWriter>> writers) {
    // The coroutine's frame holds the writers, so they live until finished although the recorder
    // has let go of them. A failing one is reported and the loop goes on, so the others are still
    // finished and deleted.
    co_await engine::SwitchToThreadPool();
    std::vector<engine::Task<std::string>> finishing;
    for (auto& writer : writers) {
        try {
            finishing.push_back(writer->FinishWriting());
        } catch (...) {
            engine::FailureReport::Unobserved("RollingMP4Recorder: finishing a writer", std::current_exception());
        }
    }
    for (auto& task : finishing) {
        try {
            std::string path = co_await task;
            std::error_code error;
            std::filesystem::remove(path, error);
            if (error) {
                engine::FailureReport::Unobserved(
                    "RollingMP4Recorder: deleting " + path,
                    std::make_exception_ptr(std::runtime_error(error.message())));
            }
        } catch (const platform::NothingRecordedError&) {
            // A writer started just before the end holds nothing; it has left no file.
        } catch (...) {
            engine::FailureReport::Unobserved("RollingMP4Recorder: finishing a writer", std::current_exception());
        }
    }
}

}  // namespace

RollingMP4Recorder::RollingMP4Recorder(int32_t width, int32_t height, float frameRate,
                                       std::shared_ptr<platform::IClock> clock, int32_t sampleRate,
                                       int32_t channelCount, int32_t videoBitRate, int32_t keyframeInterval,
                                       int32_t audioBitRate, int64_t recorderExpiryTime, int64_t recorderSpawnInterval,
                                       WriterFactory factory)
    : width(width),
      height(height),
      frameRate(frameRate),
      clock(std::move(clock)),
      sampleRate(sampleRate),
      channelCount(channelCount),
      videoBitRate(videoBitRate),
      keyframeInterval(keyframeInterval),
      audioBitRate(audioBitRate),
      recorderExpiryTime(recorderExpiryTime),
      recorderSpawnInterval(recorderSpawnInterval),
      factory_(std::move(factory)) {
    if (!this->clock) throw std::invalid_argument("RollingMP4Recorder: a clock is required");
    // The first writer has creation time 0, so its stamps are the clock's own readings.
    rollingEntries_.push_back({0, CreateRecorder()});
    nextSpawnTime_ = recorderSpawnInterval;
}

RollingMP4Recorder::~RollingMP4Recorder() = default;

std::shared_ptr<platform::MediaWriter> RollingMP4Recorder::CreateRecorder() {
    if (factory_) return factory_(*this);
    return std::make_shared<platform::MP4Writer>(width, height, frameRate, sampleRate, channelCount, videoBitRate,
                                                 keyframeInterval, audioBitRate);
}

int64_t RollingMP4Recorder::DropsOf(const platform::MediaWriter& writer) {
    const auto* mp4 = dynamic_cast<const platform::MP4Writer*>(&writer);
    return mp4 ? mp4->droppedFrames() : 0;
}

// Starts at most one writer per call, so starts missed in a long gap are made up one commit at a
// time. With a spawn interval of 10 s and an expiry of 30 s, writers start at about 0, 10, 20 and
// 30 s; at 31 s the threshold is 1 s, so the writer from 0 goes and the one from 10 leads with 21
// s of material.
void RollingMP4Recorder::HandleRecordersBookkeeping(int64_t timestamp) {
    if (timestamp >= nextSpawnTime_) {
        rollingEntries_.push_back({timestamp, CreateRecorder()});
        // Advances from the planned time, not from `timestamp`, so late commits do not shift the
        // schedule. The cap keeps an interval of kUnlimited from overflowing.
        nextSpawnTime_ += std::min(kUnlimited - nextSpawnTime_, recorderSpawnInterval);
    }
    // No overflow: a time below the minimum plus the expiry never expires anything.
    const bool canExpire = timestamp >= std::numeric_limits<int64_t>::min() + recorderExpiryTime;
    const int64_t threshold = canExpire ? timestamp - recorderExpiryTime : std::numeric_limits<int64_t>::min();
    std::vector<std::shared_ptr<platform::MediaWriter>> expired;
    // A writer exactly as old as the expiry stays, and the last one is kept whatever its age,
    // since FinishWriting needs it for the result.
    while (rollingEntries_.size() > 1 && rollingEntries_.front().creationTime < threshold) {
        retiredDrops_ += DropsOf(*rollingEntries_.front().recorder);
        expired.push_back(std::move(rollingEntries_.front().recorder));
        rollingEntries_.pop_front();
    }
    if (!expired.empty()) FinishInBackground(std::move(expired));
}

void RollingMP4Recorder::TickClockIfNeeded() {
    if (auto* fixed = dynamic_cast<platform::FixedIntervalClock*>(clock.get())) fixed->Tick();
}

void RollingMP4Recorder::CommitFrame(const std::vector<uint8_t>& pixels, int64_t timestamp) {
    // Widening the width first keeps the product out of 32-bit arithmetic; a 1280x720 picture must
    // have 3,686,400 bytes. A refused picture neither ticks the clock nor counts.
    if (pixels.size() != static_cast<size_t>(width) * height * 4) {
        throw std::invalid_argument("RollingMP4Recorder: a picture of " + std::to_string(pixels.size()) + " bytes");
    }
    CommitFrame(pixels.data(), timestamp);
}

void RollingMP4Recorder::CommitFrame(const uint8_t* nativeBuffer, int64_t) {
    CommitPicture([&](platform::MediaWriter& writer, int64_t stamp) { writer.CommitFrame(nativeBuffer, stamp); });
}

void RollingMP4Recorder::CommitFrameBottomUp(const uint8_t* nativeBuffer, int64_t) {
    CommitPicture([&](platform::MediaWriter& writer, int64_t stamp) { writer.CommitFrameBottomUp(nativeBuffer, stamp); });
}

void RollingMP4Recorder::CommitFrameShared(std::shared_ptr<const std::vector<uint8_t>> pixels, bool bottomUp, int64_t) {
    if (!pixels || pixels->size() != static_cast<size_t>(width) * height * 4) {
        throw std::invalid_argument("RollingMP4Recorder: a shared picture of " +
                                    std::to_string(pixels ? pixels->size() : 0) + " bytes");
    }
    CommitPicture([&](platform::MediaWriter& writer, int64_t stamp) { writer.CommitFrameShared(pixels, bottomUp, stamp); });
}

// A writer started at 10 s gets the picture of 12 s with stamp 2 s, so its file begins at zero.
// The tick follows the loop so that a fixed-interval clock shows every writer the same time. A
// commit that throws leaves the clock unticked and the picture uncounted.
void RollingMP4Recorder::CommitPicture(const std::function<void(platform::MediaWriter&, int64_t)>& commit) {
    std::lock_guard lock(mutex_);
    HandleRecordersBookkeeping(clock->timestamp());
    for (const RollingEntry& entry : rollingEntries_) {
        commit(*entry.recorder, clock->timestamp() - entry.creationTime);
    }
    TickClockIfNeeded();
    committedFrames_.fetch_add(1);
}

void RollingMP4Recorder::CommitSamples(const std::vector<float>& samples, int64_t timestamp) {
    CommitSamples(samples.data(), static_cast<int>(samples.size()), timestamp);
}

// Does not tick the clock: on a fixed-interval clock, samples take the time of the next picture to
// be committed.
void RollingMP4Recorder::CommitSamples(const float* nativeBuffer, int sampleCount, int64_t) {
    std::lock_guard lock(mutex_);
    HandleRecordersBookkeeping(clock->timestamp());
    for (const RollingEntry& entry : rollingEntries_) {
        entry.recorder->CommitSamples(nativeBuffer, sampleCount, clock->timestamp() - entry.creationTime);
    }
}

engine::Task<std::string> RollingMP4Recorder::FinishWriting() {
    std::shared_ptr<platform::MediaWriter> result;
    std::vector<std::shared_ptr<platform::MediaWriter>> rest;
    {
        std::lock_guard lock(mutex_);
        if (rollingEntries_.empty()) throw std::logic_error("RollingMP4Recorder: no writer left to finish");
        result = std::move(rollingEntries_.front().recorder);
        rollingEntries_.pop_front();
        retiredDrops_ += DropsOf(*result);
        for (RollingEntry& entry : rollingEntries_) {
            retiredDrops_ += DropsOf(*entry.recorder);
            rest.push_back(std::move(entry.recorder));
        }
        rollingEntries_.clear();
        // With the queue empty, this keeps later commits from starting a new writer that nothing
        // would finish.
        nextSpawnTime_ = kUnlimited;
    }
    if (!rest.empty()) {
        std::lock_guard lock(mutex_);
        FinishInBackground(std::move(rest));
    }
    return result->FinishWriting();
}

// The caller holds the lock.
void RollingMP4Recorder::FinishInBackground(std::vector<std::shared_ptr<platform::MediaWriter>> writers) {
    engine::Task<void> work = FinishAndDelete(std::move(writers));
    // Completed tasks are cleared on each call so that the list does not grow with the recording's
    // length.
    std::erase_if(background_, [](const engine::Task<void>& task) { return task.IsCompleted(); });
    background_.push_back(work);
    work.Forget("RollingMP4Recorder: finishing writers");
}

engine::Task<void> RollingMP4Recorder::WhenBackgroundFinished() const {
    // Awaits a copy, since a mutex held across co_await would block commits and might be released
    // on another thread. Writers retired after the copy are not waited for.
    std::vector<engine::Task<void>> work;
    {
        std::lock_guard lock(mutex_);
        work = background_;
    }
    for (auto& task : work) co_await task;
}

int64_t RollingMP4Recorder::nextSpawnTime() const {
    std::lock_guard lock(mutex_);
    return nextSpawnTime_;
}

std::vector<int64_t> RollingMP4Recorder::entryCreationTimes() const {
    std::lock_guard lock(mutex_);
    std::vector<int64_t> times;
    for (const RollingEntry& entry : rollingEntries_) times.push_back(entry.creationTime);
    return times;
}

// A writer's count moves into retiredDrops_ under the same lock that takes it off the queue, so
// none is counted twice.
int64_t RollingMP4Recorder::droppedFrames() const {
    std::lock_guard lock(mutex_);
    int64_t total = retiredDrops_;
    for (const RollingEntry& entry : rollingEntries_) total += DropsOf(*entry.recorder);
    return total;
}

}  // namespace Fizzmoor::Common

namespace Fizzmoor::Common {

// Waits outside the lock so that commits can go on; the shared pointers keep a writer alive if it
// is retired meanwhile.
void RollingMP4Recorder::WaitUntilEncoded() const {
    std::vector<std::shared_ptr<platform::MediaWriter>> writers;
    {
        std::lock_guard lock(mutex_);
        for (const RollingEntry& entry : rollingEntries_) writers.push_back(entry.recorder);
    }
    for (const auto& writer : writers) {
        if (const auto* mp4 = dynamic_cast<const platform::MP4Writer*>(writer.get())) mp4->WaitUntilEncoded();
    }
}

}  // namespace Fizzmoor::Common
