/*
 * Drives playback from a clock measured in seconds. Preparing opens a decoder, on the calling
 * thread or on the pool, and Adopt then wraps it in a VideoFrameQueue and shows the first picture.
 * Each OnFrame moves the clock through Advance, which takes pictures from the queue until the one
 * due is current. Stop drops all of this and raises `preparation_`, so an asynchronous opening
 * still under way is discarded when it returns.
 */
#include "engine/video/VideoPlayer.h"

#include "engine/async/Awaitables.h"
#include "engine/audio/AudioSettings.h"
#include "engine/base/Log.h"
#include "engine/time/Time.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
// Keeps sums of frame times from landing a hair before a frame that is due.
constexpr double kEpsilon = 1e-6;
}  // namespace

VideoPlayer::VideoPlayer() { current_.index = -1; }
VideoPlayer::~VideoPlayer() = default;

void VideoPlayer::SetUrl(std::string url) {
    if (url == url_) return;
    Stop();
    url_ = std::move(url);
}

void VideoPlayer::SetPlaybackSpeed(float speed) {
    if (!std::isfinite(speed) || speed < 0.0f) {
        LogWarning(fmt::format("VideoPlayer: refused playback speed {}", speed));
        return;
    }
    playbackSpeed_ = std::min(speed, kMaxPlaybackSpeed);
    UpdateAudio();
}

int64_t VideoPlayer::frameCount() const { return source_ ? source_->frameCount() : 0; }
double VideoPlayer::frameRate() const { return source_ ? source_->frameRate() : 0.0; }

// The stream starts paused, so sound decoded ahead during preparation waits until Play lets
// UpdateAudio release it. The callback holds its own reference, which keeps the stream alive as
// long as the decoder can push to it.
std::shared_ptr<VideoDecoder> VideoPlayer::MakeDecoder(std::shared_ptr<AudioStream>& audio) {
    auto decoder = std::make_shared<VideoDecoder>();
    audio = std::make_shared<AudioStream>();
    audio->SetPaused(true);
    decoder->EnableAudio(AudioSettings::outputSampleRate(), AudioSettings::speakerModeChannels(),
                         [stream = audio](const float* samples, size_t frames) { stream->Push(samples, frames); });
    return decoder;
}

bool VideoPlayer::Adopt(std::shared_ptr<VideoDecoder> decoder, std::shared_ptr<AudioStream> audio, bool opened) {
    VideoFrame first;
    if (opened) {
        // Asked before the queue takes the decoder over, since its worker starts at once.
        if (decoder->hasAudio()) audio_ = std::move(audio);
        source_ = std::make_unique<VideoFrameQueue>(std::move(decoder));
        if (!source_->Next(first)) {
            LogError(fmt::format("VideoPlayer: '{}' has no frame", url_));
            source_.reset();
        }
    }
    if (!source_) {
        audio_.reset();
        errorReceived.Invoke(*this, fmt::format("cannot play '{}'", url_));
        return false;
    }
    // Set before the handlers run, so one that calls Play starts playback instead of preparing
    // again.
    prepared_ = true;
    clock_ = 0.0;
    current_ = std::move(first);
    Show();
    prepareCompleted.Invoke(*this);
    return true;
}

bool VideoPlayer::Prepare() {
    if (prepared_) return true;
    // Makes a PrepareAsync still waiting for its opening see itself as outdated.
    ++preparation_;
    std::shared_ptr<AudioStream> audio;
    auto decoder = MakeDecoder(audio);
    const bool opened = decoder->Open(url_);
    return Adopt(std::move(decoder), std::move(audio), opened);
}

Task<bool> VideoPlayer::PrepareAsync() {
    if (prepared_) co_return true;
    const uint64_t preparation = ++preparation_;
    std::shared_ptr<AudioStream> audio;
    auto decoder = MakeDecoder(audio);
    // Named, not temporaries inside the co_await: g++ 12 destroys those twice.
    auto open = [decoder, url = url_] { return decoder->Open(url); };
    // Lets Stop abort the opening while the worker is still connecting.
    opening_ = decoder;
    Task<bool> opening = RunOnThreadPool(std::move(open), destroyCancellationToken());
    const bool opened = co_await opening;
    if (prepared_) co_return true;                     // prepared meanwhile
    if (preparation != preparation_) co_return false;  // stopped or given another source meanwhile
    opening_.reset();
    co_return Adopt(std::move(decoder), std::move(audio), opened);
}

void VideoPlayer::Play() {
    if (!prepared_ && !Prepare()) return;
    playing_ = true;
    UpdateAudio();
}

void VideoPlayer::Pause() {
    playing_ = false;
    UpdateAudio();
}

void VideoPlayer::SetMute(bool mute) {
    mute_ = mute;
    UpdateAudio();
}

// Brings the sound in line with the playback state. Samples are not stretched to other speeds, so
// any speed but 1 mutes them.
void VideoPlayer::UpdateAudio() {
    if (!audio_) return;
    audio_->SetPaused(!playing_);
    audio_->SetMute(mute_ || playbackSpeed_ != 1.0f);
}

void VideoPlayer::Stop() {
    ++preparation_;
    if (opening_) opening_->Abort();  // a URL still connecting gives up
    opening_.reset();
    playing_ = false;
    prepared_ = false;
    source_.reset();  // joins the decoding thread before its sound goes
    audio_.reset();
    clock_ = 0.0;
    current_ = VideoFrame{};
    current_.index = -1;
}

void VideoPlayer::SetFrame(int64_t index) {
    if (!prepared_) return;
    int64_t count = source_->frameCount();
    if (count > 0 && index >= count) index = count - 1;
    if (index < 0) index = 0;
    VideoFrame frame;
    // Cleared before the seek, because the seek itself already pushes sound for the new position.
    if (audio_) audio_->Clear();
    if (source_->SeekToFrame(index) && source_->Next(frame)) {
        current_ = std::move(frame);
        // Taken from the frame actually found, which may lie after the one asked for.
        clock_ = static_cast<double>(current_.index) / source_->frameRate();
        Show();
    }
}

void VideoPlayer::Show() {
    if (frameHandler_) frameHandler_(current_);
}

void VideoPlayer::Advance(double seconds) {
    clock_ += seconds;
    const double fps = source_->frameRate();
    // At 25 fps a clock of 0.10 s gives 2.5, so frame 2 is due. The epsilon lets a clock that
    // summed to just under 0.12 s still count as frame 3.
    int64_t due = static_cast<int64_t>(std::floor(clock_ * fps + kEpsilon));
    bool changed = false;
    VideoFrame frame;
    while (current_.index < due) {
        if (source_->Next(frame)) {
            current_ = std::move(frame);
            changed = true;
            continue;
        }
        loopPointReached.Invoke(*this);
        if (!prepared_) return;  // stopped by a handler
        // The length follows from the last picture received, not from the container's count, which
        // may be an estimate.
        const double length = static_cast<double>(current_.index + 1) / fps;
        if (!isLooping_ || !source_->SeekToFrame(0) || !source_->Next(frame)) {
            // Playback ends here with the last picture still shown and the clock resting at the
            // clip's end.
            playing_ = false;
            UpdateAudio();
            clock_ = length;
            break;
        }
        // The time past the end carries into the next loop.
        clock_ = std::max(0.0, clock_ - length);
        current_ = std::move(frame);
        changed = true;
        // With 50 frames at 25 fps the length is 2.0 s, so a clock of 2.05 s becomes 0.05 s and
        // frame 1 is due. The loop then continues from frame 0.
        due = static_cast<int64_t>(std::floor(clock_ * fps + kEpsilon));
    }
    // Several pictures may have been taken to catch up, but the handler gets only the last.
    if (changed) Show();
}

void VideoPlayer::OnActivated() {
    if (playOnAwake_) Play();
}

void VideoPlayer::OnDeactivated() { Stop(); }

void VideoPlayer::OnFrame() {
    if (!playing_ || !prepared_) return;
    Advance(static_cast<double>(Time::deltaTime()) * playbackSpeed_);
}

void VideoPlayer::OnDestroyed() { Stop(); }

}  // namespace engine
