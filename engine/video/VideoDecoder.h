#pragma once

#include "engine/video/VideoFrame.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine {

// Reads the first video stream of a file or URL (file, http, https) frame by frame into RGBA.
// One thread at a time; opening a URL blocks while it connects. Bad or unsupported input is
// refused with a logged error, never a crash.
class VideoDecoder {
public:
    VideoDecoder();
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // Interleaved float samples of the audio track, at the rate and channel count asked for.
    using AudioSink = std::function<void(const float* interleaved, size_t frames)>;

    // Before Open: also decode the source's audio track (when it has one), converted to
    // `sampleRate` and `channels`, and hand it to `sink` from inside ReadFrame and SeekToFrame, on
    // their thread, in time order. After a seek, sound from before the frame sought is dropped.
    void EnableAudio(int sampleRate, int channels, AudioSink sink);
    bool hasAudio() const;

    // False, with a logged "VideoDecoder: cannot open" error, when the source cannot be read or
    // has no decodable video stream. A broken audio track is logged and left out.
    bool Open(const std::string& url);
    void Close();
    bool isOpen() const;
    const std::string& url() const { return url_; }

    int width() const;
    int height() const;
    // Frames per second (the stream's average rate, 25 when it gives none).
    double frameRate() const;
    // Frames in the clip, from the container or estimated from its duration; 0 when unknown.
    int64_t frameCount() const;
    // Seconds; 0 when unknown.
    double duration() const;

    // The next frame in decode order; false at the end of the clip or on a decoding error.
    bool ReadFrame(VideoFrame& frame);
    // Positions so that the next ReadFrame returns frame `index` (or the first one after it).
    bool SeekToFrame(int64_t index);

    // Makes a read blocked on the network (or any later one) give up at once. Any thread.
    void Abort();

private:
    struct Impl;
    void OpenAudio(Impl& impl);

    std::unique_ptr<Impl> impl_;
    std::string url_;
    std::atomic<bool> aborted_{false};
    int audioRate_ = 0;
    int audioChannels_ = 0;
    AudioSink audioSink_;
};

}  // namespace engine
