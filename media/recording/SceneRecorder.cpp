/*
 * Records cameras, with sound from the microphone, a listener or an audio source, into a
 * RollingMP4Recorder and moves the finished file to its destination. CreateAsync settles which
 * sound can be had, derives size and bit rates from the quality, and joins clock, recorder and
 * microphone. Start and resume attach fresh inputs; pause releases them. StopRecordingAsync drops
 * the clock, which marks the recorder as stopped for good, then finishes the file on the thread
 * pool and reports on the main thread. Microphone samples take their own path, through a route
 * shared with the service's callback and guarded by its own mutex.
 */
#include "media/recording/SceneRecorder.h"

#include "engine/async/Awaitables.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSettings.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/storage/AppPaths.h"
#include "engine/time/FrameLoop.h"
#include "foundation/permissions/PermissionsManager.h"
#include "media/recording/PendingRecordingMoves.h"
#include "media/recording/RollingMP4Recorder.h"
#include "media/recording/SceneRecorderQualityExtensions.h"
#include "platform/recording/AudioInput.h"
#include "platform/recording/CameraInput.h"
#include "platform/recording/FixedIntervalClock.h"
#include "platform/recording/IMicrophoneService.h"
#include "platform/recording/RealtimeClock.h"

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <stdexcept>

namespace Fizzmoor::Common {
namespace {

using Clock = std::chrono::steady_clock;

int64_t ElapsedMs(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Settings of one quality. CreateAsync scales them: the bits per pixel with picture size and frame
// rate, the audio rate with the channel count.
struct Preset {
    int32_t height;
    bool halfFrameRate;
    float bitsPerPixel;
    int32_t audioBitRatePerChannel;
};

Preset PresetOf(SceneRecorder::Quality quality) {
    switch (quality) {
        case SceneRecorder::Quality::P720: return {720, false, 0.08f, 48000};
        case SceneRecorder::Quality::P360: return {360, true, 0.05f, 32000};
    }
    throw std::logic_error("SceneRecorder: quality " + std::to_string(static_cast<int32_t>(quality)) +
                           " is not implemented");
}

const char* AudioName(SceneRecorder::AudioInputType type) {
    switch (type) {
        case SceneRecorder::AudioInputType::Disabled: return "no audio";
        case SceneRecorder::AudioInputType::Microphone: return "microphone";
        case SceneRecorder::AudioInputType::CameraAudioListener: return "camera audio listener";
        case SceneRecorder::AudioInputType::AudioSource: return "audio source";
    }
    throw std::logic_error("SceneRecorder: audio input type " + std::to_string(static_cast<int32_t>(type)) +
                           " is not implemented");
}

// The first camera in list order with a listener on its own game object wins; references that no
// longer resolve are passed over.
engine::AudioListener* ListenerOf(const std::vector<engine::Ref<engine::Camera>>& cameras) {
    for (const auto& ref : cameras) {
        engine::Camera* camera = ref.get();
        if (!camera) continue;
        if (auto* listener = camera->gameObject().GetComponent<engine::AudioListener>()) return listener;
    }
    return nullptr;
}

// The engine's real time, so that a manual frame clock (tests) drives recordings too.
platform::RealtimeClock::Source EngineRealTime() {
    // The frame loop is looked up on every reading, not captured, and its seconds become
    // nanoseconds: 1.5 s gives 1,500,000,000. Without a loop the steady clock answers.
    return []() -> int64_t {
        if (engine::FrameLoop* loop = engine::FrameLoop::Current()) {
            return static_cast<int64_t>(std::llround(loop->RealNow() * 1e9));
        }
        return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
    };
}

// A time span in the constant format "c": [d.]hh:mm:ss[.fffffff] from 100-nanosecond units.
std::string ConstantTimeSpan(int64_t ticks) {
    // For example, 937,845,000,000 units are 93,784.5 s: one day leaves 7,384 s, and the text is
    // "1.02:03:04.5000000". Days and fraction are left out when zero.
    std::string sign = ticks < 0 ? "-" : "";
    uint64_t t = static_cast<uint64_t>(ticks < 0 ? -ticks : ticks);
    const uint64_t fraction = t % 10000000;
    uint64_t seconds = t / 10000000;
    const uint64_t days = seconds / 86400;
    seconds %= 86400;
    std::string text = sign;
    if (days > 0) text += fmt::format("{}.", days);
    text += fmt::format("{:02}:{:02}:{:02}", seconds / 3600, seconds / 60 % 60, seconds % 60);
    if (fraction != 0) text += fmt::format(".{:07}", fraction);
    return text;
}

// localtime_r fills the caller's own struct, so no static buffer is shared between threads;
// StopRecordingAsync calls this on the thread pool.
std::string LocalStamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof(text), "%Y%m%d_%H%M%S", &local);
    return text;
}

}  // namespace

// Shared by all recordings. CreateAsync asks the service for a device only while this is empty, so
// one set earlier is kept and one found there stays for later recordings.
std::optional<SceneRecorder::MicrophoneDevice> SceneRecorder::microphoneDevice;

// State shared between a recording and the service's callback. With neither clock nor recorder it
// is not yet joined and samples are discarded; with both, samples are committed; a recorder
// without a clock means stopped, and the next buffer sets `drained`.
struct SceneRecorder::MicrophoneRoute {
    std::mutex mutex;
    // Set once the recorder is made; cleared by the stop.
    std::shared_ptr<platform::IClock> clock;
    std::shared_ptr<RollingMP4Recorder> recorder;
    bool drained = false;
    bool failed = false;
};

SceneRecorder::~SceneRecorder() = default;

// Turns true only when a buffer arrives after the stop, not at the stop itself; without a
// microphone it is false.
bool SceneRecorder::microphoneDrained() const {
    if (!microphone_) return false;
    std::lock_guard lock(microphone_->mutex);
    return microphone_->drained;
}

// Answers null when the service does not start. The callback owns a share of the route, so the
// route stays valid for as long as the callback exists, even after the SceneRecorder is gone.
std::shared_ptr<SceneRecorder::MicrophoneRoute> SceneRecorder::StartMicrophone(const MicrophoneDevice& device) {
    auto route = std::make_shared<MicrophoneRoute>();
    // The service's thread: the device's timestamp is ignored, the samples are stamped with the
    // recording clock. Before the recorder is set nothing is committed; after the stop the first
    // buffer raises the drained signal.
    auto onSamples = [route](const float* samples, int sampleCount, int64_t) {
        std::lock_guard lock(route->mutex);
        if (!route->clock) {
            if (route->recorder) route->drained = true;
            return;
        }
        if (!route->recorder || route->failed) return;
        try {
            route->recorder->CommitSamples(samples, sampleCount, route->clock->timestamp());
        } catch (const std::exception& error) {
            // The first failure silences the microphone for the rest of the recording, so a
            // lasting error is logged once and not for every buffer.
            route->failed = true;
            engine::LogError(std::string("SceneRecorder: the microphone's samples cannot be recorded: ") + error.what());
        }
    };
    platform::MicrophoneDeviceInfo info{device.name, device.sampleRate, device.channelCount};
    if (!platform::IMicrophoneService::Current().Start(info, std::move(onSamples))) return nullptr;
    return route;
}

engine::Task<std::shared_ptr<SceneRecorder>> SceneRecorder::CreateAsync(
    Quality quality, std::vector<engine::Ref<engine::Camera>> cameras, AspectRatioUtils::AspectRatio aspectRatio,
    AudioInputType audioInputType, engine::Ref<engine::AudioSource> recordingAudioSource, int32_t frameSkip,
    SceneRecordingManagerRecordingConfig config, int64_t recorderExpiryTime, int64_t recorderSpawnInterval) {
    const Clock::time_point stopwatch = Clock::now();

    // Sound that cannot be had turns into Disabled and does not fail the creation; the steps below
    // go by `settled`, not by the requested type.
    AudioInputType settled = audioInputType;
    switch (audioInputType) {
        case AudioInputType::Microphone: {
            PermissionsManager::PermissionState answer =
                co_await PermissionsManager::instance().ResolveMicrophonePermission();
            if (answer != PermissionsManager::PermissionState::Granted) {
                engine::LogError("User did not grant microphone permissions");
                settled = AudioInputType::Disabled;
                break;
            }
            if (!microphoneDevice) {
                co_await engine::SwitchToMainThread();
                if (std::optional<platform::MicrophoneDeviceInfo> device = platform::IMicrophoneService::Current().CurrentDevice()) {
                    microphoneDevice = MicrophoneDevice{device->name, device->sampleRate, device->channelCount};
                }
            }
            if (!microphoneDevice) settled = AudioInputType::Disabled;
            break;
        }
        case AudioInputType::CameraAudioListener:
            if (!ListenerOf(cameras)) settled = AudioInputType::Disabled;
            break;
        case AudioInputType::AudioSource:
            if (!recordingAudioSource) settled = AudioInputType::Disabled;
            break;
        case AudioInputType::Disabled: break;
    }

    // The microphone runs from here on; one that cannot start leaves the recording without sound.
    std::shared_ptr<MicrophoneRoute> microphone;
    if (settled == AudioInputType::Microphone) {
        co_await engine::SwitchToMainThread();
        microphone = StartMicrophone(*microphoneDevice);
        if (!microphone) settled = AudioInputType::Disabled;
    }
    // A creation that fails from here on stops the microphone it started.
    struct StopsMicrophoneOnFailure {
        // True only when a microphone was started, and cleared once the recorder is complete. The
        // destructor covers every throw in between, such as the one for an unknown quality or
        // recording mode.
        bool armed;
        ~StopsMicrophoneOnFailure() {
            if (armed) platform::IMicrophoneService::Current().Stop();
        }
    } microphoneGuard{microphone != nullptr};

    const char* audioName = AudioName(settled);
    int32_t sampleRate = 0;
    int32_t channelCount = 0;
    // The microphone has its device's own format, while a listener or audio source takes the
    // engine's output format. Disabled leaves both values at 0, so the audio bit rate becomes 0
    // too.
    if (settled == AudioInputType::Microphone) {
        sampleRate = microphoneDevice ? microphoneDevice->sampleRate : 0;
        channelCount = microphoneDevice ? microphoneDevice->channelCount : 0;
    } else if (settled != AudioInputType::Disabled) {
        sampleRate = engine::AudioSettings::outputSampleRate();
        channelCount = engine::AudioSettings::speakerModeChannels();
    }

    const Preset preset = PresetOf(quality);
    const auto [width, height] = AspectRatioUtils::ComputeWidthAndHeight(preset.height, aspectRatio, 2);
    // Integer division: a halved 30 gives 15, a halved 25 gives 12. At 1280x720 and 30 frames per
    // second, 0.08 bits per pixel come to about 2,211,840 bits per second; two channels at 48,000
    // make 96,000 for the sound.
    const int32_t writerFrameRate = preset.halfFrameRate ? config.frameRate / 2 : config.frameRate;
    const int32_t videoBitRate =
        static_cast<int32_t>(preset.bitsPerPixel * static_cast<float>(width * height * writerFrameRate));
    const int32_t audioBitRate = preset.audioBitRatePerChannel * channelCount;

    std::shared_ptr<platform::IClock> clock;
    switch (config.recordingMode) {
        case SceneRecordingManagerRecordingConfig::RecordingMode::Realtime:
            clock = std::make_shared<platform::RealtimeClock>(EngineRealTime());
            break;
        case SceneRecordingManagerRecordingConfig::RecordingMode::FixedTime:
            clock = std::make_shared<platform::FixedIntervalClock>(config.frameRate);
            break;
    }
    // The switch has no default, so a value outside the enum leaves the clock null and ends here,
    // before a recorder is made.
    if (!clock) {
        throw std::out_of_range("SceneRecorder: recording mode " +
                                std::to_string(static_cast<int32_t>(config.recordingMode)));
    }

    co_await engine::SwitchToMainThread();
    auto rolling = std::make_shared<RollingMP4Recorder>(width, height, static_cast<float>(writerFrameRate), clock,
                                                        sampleRate, channelCount, videoBitRate, 2, audioBitRate,
                                                        recorderExpiryTime, recorderSpawnInterval);
    std::shared_ptr<SceneRecorder> recorder(new SceneRecorder());
    recorder->quality = quality;
    recorder->cameras = std::move(cameras);
    recorder->audioInputType = settled;
    recorder->recordingAudioSource = recordingAudioSource;
    recorder->recorder = rolling;
    recorder->skipFrame = frameSkip;
    recorder->clock = clock;
    recorder->width_ = width;
    recorder->height_ = height;
    recorder->frameRate_ = static_cast<float>(writerFrameRate);
    recorder->videoBitRate_ = videoBitRate;
    recorder->audioBitRate_ = audioBitRate;
    recorder->sampleRate_ = sampleRate;
    recorder->channelCount_ = channelCount;
    if (microphone) {
        // Clock and recorder are set under one lock because the callback takes a recorder without
        // a clock for a stopped recording. Microphone samples are committed from here on, not from
        // StartRecording.
        std::lock_guard lock(microphone->mutex);
        microphone->clock = clock;
        microphone->recorder = rolling;
        recorder->microphone_ = microphone;
    }
    microphoneGuard.armed = false;

    engine::LogInfo(fmt::format("SceneRecorder: Created {} recorder with {} at {}x{} ",
                                SceneRecorderQualityExtensions::Description(quality), audioName, width, height) +
                    fmt::format("(video={}kbps, audio={}kbps) ", videoBitRate / 1000, audioBitRate / 1000) +
                    fmt::format("in {}ms", ElapsedMs(stopwatch)));
    co_return recorder;
}

// Makes new inputs on each start and resume. A source or listener that has gone since the creation
// is passed over without an error. The microphone needs nothing here, as its route feeds the
// recorder directly.
void SceneRecorder::AttachInputs() {
    cameraInput = std::make_unique<platform::CameraInput>(recorder, clock, cameras, skipFrame);
    if (audioInputType == AudioInputType::AudioSource) {
        if (engine::AudioSource* source = recordingAudioSource.get()) {
            audioInput = std::make_unique<platform::AudioInput>(recorder, clock, *source);
        }
    } else if (audioInputType == AudioInputType::CameraAudioListener) {
        if (engine::AudioListener* listener = ListenerOf(cameras)) {
            audioInput = std::make_unique<platform::AudioInput>(recorder, clock, *listener);
        }
    }
}

void SceneRecorder::StartRecording() {
    // A null clock means stopped: StopRecordingAsync clears it and nothing sets it again.
    if (!clock) throw std::logic_error("SceneRecorder: the recording has been stopped");
    AttachInputs();
    engine::LogInfo("SceneRecorder: Started recording");
}

// The inputs go before the clock halts, and ResumeRecording works in the reverse order, so that it
// attaches them to a running clock. A fixed-interval clock is not halted, as picture commits are
// what tick it.
void SceneRecorder::PauseRecording() {
    audioInput.reset();
    cameraInput.reset();
    if (auto* realtime = dynamic_cast<platform::RealtimeClock*>(clock.get())) realtime->Pause();
}

void SceneRecorder::PauseAudioRecording() { audioInput.reset(); }

void SceneRecorder::ResumeRecording(std::vector<engine::Ref<engine::Camera>> cams) {
    if (!clock) throw std::logic_error("SceneRecorder: the recording has been stopped");
    cameras = std::move(cams);
    if (auto* realtime = dynamic_cast<platform::RealtimeClock*>(clock.get())) realtime->Unpause();
    AttachInputs();
}

int64_t SceneRecorder::droppedFrames() const { return recorder ? recorder->droppedFrames() : 0; }

engine::Task<std::string> SceneRecorder::StopRecordingAsync(std::optional<std::string> preferredFilePath) {
    const Clock::time_point stopwatch = Clock::now();
    std::string duration;
    // Nanoseconds become 100-nanosecond units: 1,500,000,000 gives 15,000,000, logged as
    // "00:00:01.5000000". This is the clock's time, which can exceed the file's length once the
    // rolling recorder has dropped old writers.
    if (clock) duration = ConstantTimeSpan(clock->timestamp() / 100);
    clock.reset();
    std::shared_ptr<MicrophoneRoute> microphone = microphone_;
    if (microphone) {
        std::lock_guard lock(microphone->mutex);
        // Only the clock is cleared; the recorder stays in the route so that the callback can tell
        // a stop from a recording not yet joined.
        microphone->clock.reset();
    }
    const bool stopsMicrophone = audioInputType == AudioInputType::Microphone && microphoneDevice.has_value();
    // Nothing below touches this object after the first wait: the owner may drop it meanwhile.
    std::shared_ptr<RollingMP4Recorder> rolling = recorder;
    const std::string description = SceneRecorderQualityExtensions::Description(quality);

    co_await engine::SwitchToMainThread();
    audioInput.reset();
    cameraInput.reset();
    if (stopsMicrophone) platform::IMicrophoneService::Current().Stop();
    const std::filesystem::path cache = engine::AppPaths::TemporaryCachePath();

    co_await engine::SwitchToThreadPool();
    std::filesystem::path destination;
    // co_await is not allowed in a catch handler, so the exception is carried out of it and
    // rethrown after the switch to the main thread.
    std::exception_ptr failure;
    try {
        if (!rolling) throw std::logic_error("SceneRecorder: no recorder");
        // On a second stop the queue is already empty, so FinishWriting throws and the stop fails
        // with that error.
        std::string finished = co_await rolling->FinishWriting();
        destination = preferredFilePath ? std::filesystem::path(*preferredFilePath)
                                        : cache / fmt::format("recording_{}_{}.mp4", LocalStamp(), description);
        try {
            PendingRecordingMoves::Move(finished, destination);
        } catch (const std::exception& error) {
            // The recording is kept and moved later; the stop still fails with the reason.
            PendingRecordingMoves::Keep(finished, destination, error.what());
            // Passes on Move's own exception; whether Keep managed to keep the file does not
            // change the outcome.
            throw;
        }
    } catch (...) {
        failure = std::current_exception();
    }

    // A failed stop, too, goes on on the main thread: its caller records the failure there.
    co_await engine::SwitchToMainThread();
    if (failure) std::rethrow_exception(failure);
    engine::LogInfo(fmt::format("SceneRecorder: Stopped recording in {}ms. Recorded duration: {}. Saved to: {}",
                                ElapsedMs(stopwatch), duration, destination.string()));
    co_return destination.string();
}

}  // namespace Fizzmoor::Common
