#pragma once

#include "platform/recording/MediaWriter.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform {

// The kit's MP4 writer over FFmpeg: H.264 (libx264) and AAC in one file named
// "recording_yyyy_MM_dd_HH_mm_ss_fff.mp4" (local time of its creation) in its folder, the app's
// persistent data folder unless given.
//
// Commits copy into a bounded queue and return; one encoding thread per writer opens the file and
// the encoders, converts the pictures to YUV and encodes. When the queue holds maxQueuedFrames
// pictures, a new picture is dropped and counted (droppedFrames); sound is dropped the same way
// past maxQueuedSeconds of samples. Pictures go on the frame-rate grid: each takes the slot of its
// timestamp, or the next free one when that is at most one frame late; a picture that would
// land later is skipped (two commits within one frame interval). Sound is laid end to end from its
// first block; a block that starts more than 100 ms after the sound so far is preceded by silence.
//
// A writer that fails (folder not writable, encoder that does not open, a write error such as a
// full disk) deletes its file, throws the cause from every later commit and fails its finish.
// A finish without any picture fails with NothingRecordedError and leaves no file. Destroying a writer that was not
// finished abandons its file.
class MP4Writer final : public MediaWriter {
public:
    struct Options {
        std::filesystem::path folder;  // empty: the persistent data folder
        int maxQueuedFrames = 8;
        double maxQueuedSeconds = 5.0;
        std::string videoEncoder = "libx264";
        std::string preset = "superfast";
        int encoderThreads = 4;
    };

    static constexpr const char* kFilePrefix = "recording_";

    // Whether `fileName` is one a writer makes: "recording_yyyy_MM_dd_HH_mm_ss_fff.mp4", or its
    // numbered twin "..._fff_N.mp4".
    static bool IsWriterFileName(const std::string& fileName);
    // Deletes the writer files directly in `folder` (the persistent data folder when empty) that
    // were last written at least `minimumAge` before `now`: files left by a run that ended before
    // finishing its writers. Younger ones may belong to a writer of another running app and stay.
    // Answers how many were deleted; a file that cannot be deleted is logged and skipped.
    static int DeleteStaleFiles(std::filesystem::path folder, std::filesystem::file_time_type now,
                                std::chrono::seconds minimumAge = std::chrono::minutes(10));

    MP4Writer(int width, int height, float frameRate, int sampleRate, int channelCount, int videoBitRate,
              int keyframeInterval, int audioBitRate);
    MP4Writer(int width, int height, float frameRate, int sampleRate, int channelCount, int videoBitRate,
              int keyframeInterval, int audioBitRate, Options options);
    ~MP4Writer() override;
    MP4Writer(const MP4Writer&) = delete;
    MP4Writer& operator=(const MP4Writer&) = delete;

    std::pair<int, int> frameSize() const override { return {width_, height_}; }
    void CommitFrame(const std::vector<uint8_t>& pixels, int64_t timestamp) override;
    void CommitFrame(const uint8_t* nativeBuffer, int64_t timestamp) override;
    // Bottom-up rows are turned over by the encoding thread's colour conversion.
    void CommitFrameBottomUp(const uint8_t* nativeBuffer, int64_t timestamp) override;
    // Queues the buffer itself, no copy; released once encoded (or dropped). Throws
    // std::invalid_argument for a buffer that is not frameSize.
    void CommitFrameShared(std::shared_ptr<const std::vector<uint8_t>> pixels, bool bottomUp,
                           int64_t timestamp) override;
    void CommitSamples(const std::vector<float>& samples, int64_t timestamp) override;
    void CommitSamples(const float* nativeBuffer, int sampleCount, int64_t timestamp) override;
    engine::Task<std::string> FinishWriting() override;

    // The file being written (empty when no name could be reserved).
    const std::string& path() const { return path_; }
    // Pictures dropped because the encoder was behind.
    int64_t droppedFrames() const { return droppedFrames_.load(); }
    // Pictures taken into the queue, and pictures encoded so far.
    int64_t committedFrames() const { return committedFrames_.load(); }
    int64_t encodedFrames() const { return encodedFrames_.load(); }
    // Sample blocks dropped because the encoder was behind.
    int64_t droppedSampleBlocks() const { return droppedSampleBlocks_.load(); }
    // Blocks until every committed picture and sample has been encoded (or the writer has
    // failed or finished): for tests and offline renders, never for the frame loop.
    void WaitUntilEncoded() const;
    // The failure's cause; empty while healthy.
    std::string error() const;

private:
    struct Encoder;
    struct Item {
        bool video = true;
        bool bottomUp = false;
        int64_t timestamp = 0;
        std::vector<uint8_t> pixels;
        // A committer's buffer, instead of pixels.
        std::shared_ptr<const std::vector<uint8_t>> shared;
        std::vector<float> samples;
    };

    void QueuePicture(const uint8_t* buffer, int64_t timestamp, bool bottomUp);
    // Reserves a queue place; false when the picture is dropped (counted) or not wanted.
    bool ReservePicture(std::vector<uint8_t>* reuse);
    void PushPicture(Item item);
    void ThrowIfFailed() const;
    void Run();
    void Fail(const std::string& cause, bool log = true);

    const int width_;
    const int height_;
    const float frameRate_;
    const int sampleRate_;
    const int channelCount_;
    const int videoBitRate_;
    const int keyframeInterval_;
    const int audioBitRate_;
    const Options options_;
    std::string path_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    mutable std::condition_variable idle_;
    bool encoding_ = false;
    bool stopped_ = false;
    std::deque<Item> queue_;
    std::vector<std::vector<uint8_t>> freeBuffers_;
    int queuedFrames_ = 0;
    int64_t queuedSamples_ = 0;
    bool finishing_ = false;
    bool abandoned_ = false;
    std::string error_;
    std::shared_ptr<engine::CompletionSource<std::string>> completion_;

    std::atomic<int64_t> droppedFrames_{0};
    std::atomic<int64_t> committedFrames_{0};
    std::atomic<int64_t> encodedFrames_{0};
    std::atomic<int64_t> droppedSampleBlocks_{0};
    std::thread thread_;
};

}  // namespace platform
