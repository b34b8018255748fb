#pragma once

#include "engine/async/Task.h"
#include "engine/audio/AudioStream.h"
#include "engine/core/Component.h"
#include "engine/reactive/Event.h"
#include "engine/video/VideoDecoder.h"
#include "engine/video/VideoFrame.h"
#include "engine/video/VideoFrameQueue.h"

#include <functional>
#include <memory>
#include <string>

namespace engine {

// Plays a video file or URL on the frame loop: each OnFrame advances the playback clock by the
// scaled frame time times `playbackSpeed` and takes the frames due from a decoding thread that
// works a few frames ahead (waiting for it when it is behind, so no frame is ever skipped for
// time). Opening (Prepare) happens on the main thread and blocks while a URL connects.
// The picture goes to the frame handler (the texture hook) whenever it changes, and stays
// readable as currentFrame(). Rendering-agnostic: whoever draws it uploads the RGBA buffer.
class VideoPlayer : public Component {
public:
    using FrameHandler = std::function<void(const VideoFrame& frame)>;

    VideoPlayer();
    ~VideoPlayer() override;

    const std::string& url() const { return url_; }
    // A new source stops the old one.
    void SetUrl(std::string url);
    bool isLooping() const { return isLooping_; }
    void SetLooping(bool looping) { isLooping_ = looping; }
    float playbackSpeed() const { return playbackSpeed_; }
    static constexpr float kMaxPlaybackSpeed = 10.0f;
    // Negative or non-finite speeds are refused, faster ones slowed to kMaxPlaybackSpeed; 0 holds
    // the picture.
    void SetPlaybackSpeed(float speed);
    // Play as soon as the component becomes active and enabled.
    bool playOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool playOnAwake) { playOnAwake_ = playOnAwake; }
    // The texture hook: called on the main thread with every new picture.
    void SetFrameHandler(FrameHandler handler) { frameHandler_ = std::move(handler); }
    // The clip's sound goes to the engine's mixer while playing at speed 1 (other speeds are
    // silent) unless muted.
    bool mute() const { return mute_; }
    void SetMute(bool mute);
    bool hasAudio() const { return audio_ != nullptr; }

    // Opens the source and shows its first frame; prepareCompleted when done. False (with
    // errorReceived and a logged error) when the source cannot be played.
    bool Prepare();
    // The same with the opening (the slow part for a URL) on the worker pool while the frame loop
    // runs on; the rest happens on the main thread. Completes false as well when the player was
    // stopped or given another source meanwhile, and ends cancelled when it is destroyed.
    Task<bool> PrepareAsync();
    // Prepares first when needed; playing resumes where it paused.
    void Play();
    void Pause();
    // Closes the source; the next Play starts from the first frame.
    void Stop();
    bool isPrepared() const { return prepared_; }
    bool isPlaying() const { return playing_; }
    bool isPaused() const { return prepared_ && !playing_; }
    bool canPlay() const { return prepared_; }

    // Frame shown, -1 before the first.
    int64_t frame() const { return current_.index; }
    int64_t frameCount() const;
    double frameRate() const;
    // Seconds into the clip.
    double time() const { return clock_; }
    // Shows frame `index` (clamped into the clip) and plays on from there when playing.
    void SetFrame(int64_t index);
    const VideoFrame& currentFrame() const { return current_; }
    int width() const { return current_.width; }
    int height() const { return current_.height; }

    // Raised on the main thread.
    Event<VideoPlayer&> prepareCompleted;
    // The clip's end was reached (before looping back, when looping).
    Event<VideoPlayer&> loopPointReached;
    Event<VideoPlayer&, const std::string&> errorReceived;

    // Becoming active plays when `playOnAwake`; becoming inactive or disabled stops, so each
    // activation starts from the first frame.
    void OnActivated() override;
    void OnDeactivated() override;
    void OnFrame() override;
    void OnDestroyed() override;

private:
    std::shared_ptr<VideoDecoder> MakeDecoder(std::shared_ptr<AudioStream>& audio);
    bool Adopt(std::shared_ptr<VideoDecoder> decoder, std::shared_ptr<AudioStream> audio, bool opened);
    void Show();
    void Advance(double seconds);
    void UpdateAudio();

    std::string url_;
    bool isLooping_ = false;
    float playbackSpeed_ = 1.0f;
    bool playOnAwake_ = false;
    bool mute_ = false;
    FrameHandler frameHandler_;
    std::shared_ptr<AudioStream> audio_;  // fed by the decoding thread
    std::unique_ptr<VideoFrameQueue> source_;
    std::shared_ptr<VideoDecoder> opening_;  // being opened by PrepareAsync on a worker
    bool prepared_ = false;
    bool playing_ = false;
    uint64_t preparation_ = 0;  // bumped by every preparation and stop; stale openings are dropped
    double clock_ = 0.0;
    VideoFrame current_;
};

}  // namespace engine
