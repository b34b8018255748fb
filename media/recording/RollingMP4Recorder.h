#pragma once

#include "platform/recording/IClock.h"
#include "platform/recording/MediaWriter.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>

namespace Fizzmoor::Common {

// A writer that keeps only the recent part of a long recording: it runs several MP4 writers
// staggered in time, starting a new one every spawn interval and dropping those older than the
// expiry time while another remains; the oldest remaining writer's file is the result. Every
// commit ignores its own timestamp and reads the shared clock; a frame commit ticks a
// fixed-interval clock once. Dropped writers and the non-result writers at the finish are
// finished on the worker pool and their files deleted.
//
// Frame commits (main thread) and sample commits (audio thread) are serialised by one lock held
// across the bookkeeping and the commit loop, and by FinishWriting.
class RollingMP4Recorder : public platform::MediaWriter {
public:
    struct RollingEntry {
        // Clock time (ns) at which the writer was started; 0 for the first.
        int64_t creationTime = 0;
        std::shared_ptr<platform::MediaWriter> recorder;
    };
    // Makes one writer of the stored settings; the kit's MP4 writer by default.
    using WriterFactory = std::function<std::shared_ptr<platform::MediaWriter>(const RollingMP4Recorder&)>;

    static constexpr int64_t kUnlimited = std::numeric_limits<int64_t>::max();

    RollingMP4Recorder(int32_t width, int32_t height, float frameRate, std::shared_ptr<platform::IClock> clock,
                       int32_t sampleRate, int32_t channelCount, int32_t videoBitRate, int32_t keyframeInterval,
                       int32_t audioBitRate, int64_t recorderExpiryTime, int64_t recorderSpawnInterval,
                       WriterFactory factory = {});
    ~RollingMP4Recorder() override;

    const int32_t width;
    const int32_t height;
    const float frameRate;
    const std::shared_ptr<platform::IClock> clock;
    const int32_t sampleRate;
    const int32_t channelCount;
    const int32_t videoBitRate;
    const int32_t keyframeInterval;
    const int32_t audioBitRate;
    const int64_t recorderExpiryTime;
    const int64_t recorderSpawnInterval;

    std::shared_ptr<platform::MediaWriter> CreateRecorder();
    // Starts and drops writers for the clock time `timestamp`. The caller holds the lock.
    void HandleRecordersBookkeeping(int64_t timestamp);
    void TickClockIfNeeded();

    std::pair<int, int> frameSize() const override { return {width, height}; }
    void CommitFrame(const std::vector<uint8_t>& pixels, int64_t timestamp) override;
    void CommitFrame(const uint8_t* nativeBuffer, int64_t timestamp) override;
    void CommitFrameBottomUp(const uint8_t* nativeBuffer, int64_t timestamp) override;
    // Hands the one buffer to every writer, none copying it for another.
    void CommitFrameShared(std::shared_ptr<const std::vector<uint8_t>> pixels, bool bottomUp,
                           int64_t timestamp) override;
    void CommitSamples(const std::vector<float>& samples, int64_t timestamp) override;
    void CommitSamples(const float* nativeBuffer, int sampleCount, int64_t timestamp) override;
    engine::Task<std::string> FinishWriting() override;

    int64_t nextSpawnTime() const;
    // Creation times of the queued writers, oldest first.
    std::vector<int64_t> entryCreationTimes() const;
    // Pictures the writers dropped because their encoder was behind (kit MP4 writers only),
    // summed over every writer this recorder made.
    int64_t droppedFrames() const;
    // Frame commits so far.
    int64_t committedFrames() const { return committedFrames_.load(); }
    // Blocks until the queued writers have encoded everything committed so far (kit MP4 writers
    // only): for tests and offline renders, never for the frame loop.
    void WaitUntilEncoded() const;
    // Completes when every writer finished in the background so far is done and its file deleted.
    engine::Task<void> WhenBackgroundFinished() const;

private:
    void FinishInBackground(std::vector<std::shared_ptr<platform::MediaWriter>> writers);
    static int64_t DropsOf(const platform::MediaWriter& writer);
    // `commit` hands the picture to one writer with the stamp for it.
    void CommitPicture(const std::function<void(platform::MediaWriter&, int64_t)>& commit);

    WriterFactory factory_;
    mutable std::mutex mutex_;
    int64_t nextSpawnTime_;
    std::deque<RollingEntry> rollingEntries_;
    int64_t retiredDrops_ = 0;
    std::vector<engine::Task<void>> background_;
    std::atomic<int64_t> committedFrames_{0};
};

}  // namespace Fizzmoor::Common
