/*
 * Makes real recordings with a headless engine and checks the finished MP4 files with ffprobe. The
 * base fixture owns the engine, an optional renderer and a folder for the process; a test builds a
 * scene, awaits a recorder, starts it, runs frames in step with the encoders and awaits the stop.
 * Tests that record pictures call Render before they build the scene, while tests of settings and
 * audio fallback do without it. The microphone fixture replaces the process-wide microphone
 * service and permission platform with scripts, so it has to take them back after each test.
 */
#include "media/recording/SceneRecorder.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSettings.h"
#include "engine/base/MainThread.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/storage/AppPaths.h"
#include "engine/testing/TestEngine.h"
#include "media/recording/PendingRecordingMoves.h"
#include "media/recording/RollingMP4Recorder.h"
#include "foundation/permissions/PermissionsManager.h"
#include "platform/permissions/ScriptedPermissionPlatform.h"
#include "platform/recording/IMicrophoneService.h"
#include "platform/recording/tests/Ffprobe.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

namespace Fizzmoor::Common {
namespace {

namespace fs = std::filesystem;
using Config = SceneRecordingManagerRecordingConfig;
using Mode = Config::RecordingMode;
// Given to CreateAsync as its last two arguments, the expiry time and the spawn interval, so these
// tests set no time limit on a recording.
constexpr int64_t kUnlimited = RollingMP4Recorder::kUnlimited;

// A microphone whose device the test names and whose samples the test delivers, recording what
// the recorder asked of it.
class ScriptedMicrophone : public platform::IMicrophoneService {
public:
    // Empty means that no microphone is connected. A test may change it between two creations.
    std::optional<platform::MicrophoneDeviceInfo> device;
    bool refusesToStart = false;
    int queries = 0;
    // Counts attempts, including those that refusesToStart turns down.
    int starts = 0;
    int stops = 0;
    // The device of the last accepted start. It stays empty when a start is refused, and Stop does
    // not clear it.
    std::optional<platform::MicrophoneDeviceInfo> started;

    std::optional<platform::MicrophoneDeviceInfo> CurrentDevice() override {
        ++queries;
        return device;
    }
    bool Start(const platform::MicrophoneDeviceInfo& info, SampleCallback callback) override {
        ++starts;
        // A refusal leaves started and callback_ as they were, so a later Deliver does not reach
        // the refused caller.
        if (refusesToStart) return false;
        started = info;
        // Guards callback_ against a Deliver that runs on another thread.
        std::lock_guard lock(mutex_);
        callback_ = std::move(callback);
        return true;
    }
    // Leaves callback_ in place. If it were cleared here, Deliver could no longer play the part of
    // a late buffer.
    void Stop() override { ++stops; }
    // Delivers `count` samples of a tone, as the device's thread would; also after Stop (a late
    // buffer), which the recorder must not record.
    void Deliver(int count) {
        std::vector<float> samples(static_cast<size_t>(count));
        // The phase goes on from one buffer to the next: after a first call with 800 samples, the
        // second begins at sine argument 0.05 * 800 = 40 instead of 0, so the tone has no jump at
        // the seam.
        for (int i = 0; i < count; ++i) samples[static_cast<size_t>(i)] = 0.3f * std::sin(0.05f * static_cast<float>(delivered_ + i));
        delivered_ += count;
        // Held while the callback runs, so a callback must not call Start, which takes the same
        // non-recursive mutex.
        std::lock_guard lock(mutex_);
        // Before the first accepted start there is no callback, and the samples are dropped. The
        // last argument is the same for each buffer, so the durations checked in these tests
        // cannot come from it advancing.
        if (callback_) callback_(samples.data(), count, 123456789);
    }

private:
    std::mutex mutex_;
    SampleCallback callback_;
    int delivered_ = 0;
};

class SceneRecorderTest : public ::testing::Test {
protected:
    SceneRecorderTest() {
        // The process id keeps test programs that run at the same time apart. Tests within one
        // process share the folder name.
        root = fs::temp_directory_path() / ("jh_scenerecorder_" + std::to_string(::getpid()));
        // Clears what an earlier test in this process, or an aborted run with the same id, left
        // behind. A missing folder is no error for remove_all.
        fs::remove_all(root);
        // The final 1 replaces a value that is already set, so both folders lie under root
        // whatever the environment says. The failed-stop test needs this: it looks for kept
        // recordings by walking root.
        setenv("JH_DATA_DIR", (root / "data").c_str(), 1);
        setenv("JH_CACHE_DIR", (root / "cache").c_str(), 1);
    }
    ~SceneRecorderTest() override { fs::remove_all(root); }

    // The window is 320x180 while the recordings are 1280x720 or 640x360, so a correct picture
    // size in a file must come from the quality preset and not from the window.
    void Render() {
        engine::WindowSettings window;
        window.width = 320;
        window.height = 180;
        window.headless = true;
        render = std::make_unique<engine::RenderSystem>(test.engine(), window);
    }

    // A camera (with an audio listener when asked) over a coloured square.
    engine::Camera& Scene(bool listener) {
        // Filled in by the callback, so LoadScene has to run it before it returns.
        engine::Camera* camera = nullptr;
        test.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& object = scene.CreateGameObject("Camera");
            object.transform().SetPosition({0, 0, -10});
            camera = &object.AddComponent<engine::Camera>();
            camera->orthographic = true;
            camera->backgroundColor = engine::Color::FromBytes(30, 60, 200);
            // Decides whether CameraAudioListener input has any sound: without a listener on its
            // cameras the recorder falls back to Disabled.
            if (listener) object.AddComponent<engine::AudioListener>();
            auto& square = scene.CreateGameObject("Square").AddComponent<engine::ShapeRenderer>();
            square.size = {3.0f, 3.0f};
            square.color = engine::Color::FromBytes(250, 220, 30);
        });
        return *camera;
    }

    // Pumps frames until the task is done: a stop finishes its file on a worker and comes back to
    // the main thread at a frame, however long the worker takes.
    template <class T>
    T Await(engine::Task<T> task) {
        // The cap turns a task that never completes into a failed expectation instead of an
        // endless loop. A task that is already complete runs no frame.
        for (int i = 0; i < 1'000'000 && !task.IsCompleted(); ++i) {
            test.RunFrames(1);
            // Lets the worker run, since headless frames can take next to no time.
            std::this_thread::yield();
        }
        EXPECT_TRUE(task.IsCompleted());
        // Result rethrows what the task threw. The EXPECT_THROW checks around Await and the
        // handler in FailsOnTheMainThread depend on errors travelling this way.
        return task.Result();
    }

    // Awaits a stop that must fail with an E: answers whether its caller went on on the main thread.
    template <class E>
    bool FailsOnTheMainThread(engine::Task<std::string> stop) {
        // The task is a parameter, not a capture, so the coroutine's own frame keeps it alive
        // across the suspension.
        auto failed = [](engine::Task<std::string> task) -> engine::Task<bool> {
            try {
                co_await task;
            } catch (const E&) {
                // Evaluated after the co_await has thrown, so it tells on which thread the caller
                // of the stop was resumed.
                co_return engine::MainThread::IsCurrent();
            }
            // Reached only when the stop succeeds. An exception of another type than E passes
            // through and comes out of Await.
            ADD_FAILURE() << "the stop did not fail";
            co_return false;
        };
        return Await(failed(std::move(stop)));
    }

    // Fixes the frame skip at 0 and gives no audio source. A test that needs a frame skip calls
    // CreateAsync itself.
    std::shared_ptr<SceneRecorder> Create(SceneRecorder::Quality quality, engine::Camera& camera,
                                          SceneRecorder::AudioInputType audio, Config config) {
        return Await(SceneRecorder::CreateAsync(quality, {&camera}, AspectRatioUtils::AspectRatio::SixteenToNine, audio,
                                                {}, 0, config, kUnlimited, kUnlimited));
    }

    // Runs frames, mixing each frame's sound on the test's clock and waiting for the encoders.
    void RunRecordedFrames(SceneRecorder& recorder, int frames) {
        std::vector<float> sound;
        for (int i = 0; i < frames; ++i) {
            test.RunFrames(1);
            engine::AudioMixer& mixer = engine::AudioMixer::Instance();
            // One engine frame counts as 1/60 s: at 48000 Hz that is 800 samples per channel, and
            // with two channels the buffer holds 1600 floats.
            const int count = mixer.sampleRate() / 60;
            sound.resize(static_cast<size_t>(count * mixer.channels()));
            mixer.Mix(sound.data(), count);
            // The exact picture counts checked later depend on this wait. Without it the loop
            // could run ahead of the encoders, and frames might be dropped.
            recorder.recorder->WaitUntilEncoded();
        }
    }

    fs::path root;
    engine::testing::TestEngine test;
    // Null until Render is called. Declared after test so that it is destroyed first, because it
    // was built on that engine.
    std::unique_ptr<engine::RenderSystem> render;
};

// The sizing table: presets, picture sizes, frame rates and bit rates.
TEST_F(SceneRecorderTest, PresetsGiveTheWriterSettings) {
    engine::Camera& camera = Scene(true);
    struct Case {
        const char* name;
        SceneRecorder::Quality quality;
        int frameRate;
        int width, height;
        float writerRate;
        int videoBitRate;
        // Multiplied by the engine's channel count in the check, so the table itself holds for any
        // speaker mode.
        int audioBitRatePerChannel;
    };
    // The video bit rates are width times height times writer rate, times 0.08 for 720p and 0.05
    // for 360p: 1280 * 720 * 30 * 0.08 = 2211840 and 640 * 360 * 15 * 0.05 = 172800. Halving drops
    // the fraction, so 25 becomes 12 and not 12.5, which gives 640 * 360 * 12 * 0.05 = 138240.
    const Case cases[] = {
        {"720p at 30", SceneRecorder::Quality::P720, 30, 1280, 720, 30.0f, 2211840, 48000},
        {"360p at 30: half the frame rate", SceneRecorder::Quality::P360, 30, 640, 360, 15.0f, 172800, 32000},
        {"360p at 25: 12 fps", SceneRecorder::Quality::P360, 25, 640, 360, 12.0f, 138240, 32000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder is only created and then released at the end of the pass. Its settings can
        // be read without starting it.
        auto recorder = Create(c.quality, camera, SceneRecorder::AudioInputType::CameraAudioListener,
                               {Mode::FixedTime, c.frameRate});
        EXPECT_EQ(recorder->width(), c.width);
        EXPECT_EQ(recorder->height(), c.height);
        EXPECT_EQ(recorder->writerFrameRate(), c.writerRate);
        EXPECT_EQ(recorder->videoBitRate(), c.videoBitRate);
        EXPECT_EQ(recorder->channelCount(), engine::AudioSettings::speakerModeChannels());
        EXPECT_EQ(recorder->sampleRate(), engine::AudioSettings::outputSampleRate());
        EXPECT_EQ(recorder->audioBitRate(), c.audioBitRatePerChannel * recorder->channelCount());
    }
    // The log cuts 2211840 down to 2211 kbps. The 96 kbps are 48000 for each of two channels, so
    // this check, unlike the table, needs a stereo speaker mode.
    EXPECT_TRUE(test.log().Contains("SceneRecorder: Created 720p recorder with camera audio listener at 1280x720 "
                                    "(video=2211kbps, audio=96kbps) in "));
}

// Asking for listener sound without a listener is no error: creation succeeds, and the recorder
// reports Disabled with a rate and a channel count of 0. Values outside the enumerations, in
// contrast, make creation throw.
TEST_F(SceneRecorderTest, NoListenerOnTheCamerasMeansNoAudio) {
    engine::Camera& camera = Scene(false);
    auto recorder = Create(SceneRecorder::Quality::P720, camera, SceneRecorder::AudioInputType::CameraAudioListener,
                           {Mode::Realtime, 30});
    EXPECT_EQ(recorder->audioInputType, SceneRecorder::AudioInputType::Disabled);
    EXPECT_EQ(recorder->sampleRate(), 0);
    EXPECT_EQ(recorder->channelCount(), 0);
    EXPECT_TRUE(test.log().Contains("recorder with no audio at 1280x720"));
    // Only the quality is out of range here; the other arguments are valid, so the exception must
    // come from the preset lookup.
    EXPECT_THROW(Await(SceneRecorder::CreateAsync(static_cast<SceneRecorder::Quality>(5), {&camera},
                                                  AspectRatioUtils::AspectRatio::SixteenToNine,
                                                  SceneRecorder::AudioInputType::Disabled, {}, 0, {Mode::Realtime, 30},
                                                  kUnlimited, kUnlimited)),
                 std::logic_error);
    // An unknown mode has its own exception type. Since out_of_range derives from logic_error,
    // this check is the stricter of the two.
    EXPECT_THROW(Await(SceneRecorder::CreateAsync(SceneRecorder::Quality::P720, {&camera},
                                                  AspectRatioUtils::AspectRatio::SixteenToNine,
                                                  SceneRecorder::AudioInputType::Disabled, {}, 0,
                                                  {static_cast<Mode>(7), 30}, kUnlimited, kUnlimited)),
                 std::out_of_range);
}

// A whole recording on the fixed-interval clock: 60 engine frames with a frame skip of 1 are 30
// pictures, 1.5 s at 20 fps; the sound stops at the audio pause, the pictures go on.
TEST_F(SceneRecorderTest, ARecordingStopsIntoThePreferredPath) {
    Render();
    engine::Camera& camera = Scene(true);
    // Calls CreateAsync directly for the frame skip of 1, with which every second engine frame
    // becomes a picture.
    auto recorder = Await(SceneRecorder::CreateAsync(SceneRecorder::Quality::P720, {&camera},
                                                     AspectRatioUtils::AspectRatio::SixteenToNine,
                                                     SceneRecorder::AudioInputType::CameraAudioListener, {}, 1,
                                                     {Mode::FixedTime, 20}, kUnlimited, kUnlimited));
    recorder->StartRecording();
    RunRecordedFrames(*recorder, 30);
    // By now 30 frames of 1/60 s, half a second of sound, have been mixed. The mixer goes on in
    // the second half, so it is the recorder that has to ignore it, and the full 1.5 s checked
    // below must come from the pictures.
    recorder->PauseAudioRecording();
    RunRecordedFrames(*recorder, 30);
    // The test does not make these folders, so the stop has to create them on its way to the
    // target.
    const std::string target = (root / "sessions" / "Temp" / "local_abc_720p.mp4").string();
    std::string path = Await(recorder->StopRecordingAsync(target));
    EXPECT_EQ(path, target);
    EXPECT_TRUE(test.log().Contains("SceneRecorder: Stopped recording in "));
    // 30 pictures at 20 per second are 1.5 s, logged with seven decimals.
    EXPECT_TRUE(test.log().Contains("Recorded duration: 00:00:01.5000000. Saved to: " + target));
    auto probe = platform::testing::Probe(path);
    EXPECT_EQ(probe["width"], "1280");
    EXPECT_EQ(probe["height"], "720");
    EXPECT_EQ(probe["r_frame_rate"], "20/1");
    EXPECT_EQ(probe["nb_read_frames"], "30");
    EXPECT_EQ(probe["audio_codec"], "aac");
    // The tolerance of 0.05 s is the length of one picture at 20 per second.
    EXPECT_NEAR(platform::testing::Duration(probe), 1.5, 0.05);
    EXPECT_THROW(Await(recorder->StopRecordingAsync(std::nullopt)), std::logic_error) << "a second stop fails";
}

// Without a target the recorder makes up a name from the date, the time and the quality, in the
// cache folder that the fixture has redirected.
TEST_F(SceneRecorderTest, AStopWithoutAPathGoesToTheTemporaryCacheFolder) {
    Render();
    engine::Camera& camera = Scene(false);
    auto recorder = Create(SceneRecorder::Quality::P720, camera, SceneRecorder::AudioInputType::Disabled,
                           {Mode::Realtime, 30});
    recorder->StartRecording();
    // A few frames are enough, but not zero: a stop before the first picture fails.
    RunRecordedFrames(*recorder, 5);
    fs::path path = Await(recorder->StopRecordingAsync(std::nullopt));
    EXPECT_EQ(path.parent_path(), engine::AppPaths::TemporaryCachePath());
    const std::string name = path.filename().string();
    // A search from the back that may only match at position 0, which makes it a test for the
    // prefix.
    EXPECT_EQ(name.rfind("recording_", 0), 0u) << name;
    // The time stamp changes from run to run, so only the length is compared: 10 characters of
    // prefix, 15 of date and time and 9 of suffix make 34.
    EXPECT_EQ(name.size(), std::string("recording_20240131_235959_720p.mp4").size()) << name;
    EXPECT_TRUE(name.ends_with("_720p.mp4")) << name;
    EXPECT_TRUE(fs::exists(path));
}

// Bad input: a stop before the first picture fails, on the main thread like a successful one, and
// leaves no video anywhere; a stop into a folder that cannot be made fails the same way but keeps
// the finished recording, which reaches its place once the folder can be made.
TEST_F(SceneRecorderTest, FailedStopsLeaveNoFileButKeepAFinishedRecording) {
    Render();
    engine::Camera& camera = Scene(false);
    {
        auto recorder = Create(SceneRecorder::Quality::P360, camera, SceneRecorder::AudioInputType::Disabled,
                               {Mode::Realtime, 30});
        recorder->StartRecording();
        // No frame has run since the start, so there is no picture to finish. The block then
        // releases this recorder before the next one is made.
        EXPECT_TRUE(FailsOnTheMainThread<std::runtime_error>(recorder->StopRecordingAsync((root / "a.mp4").string())));
    }
    {
        auto recorder = Create(SceneRecorder::Quality::P360, camera, SceneRecorder::AudioInputType::Disabled,
                               {Mode::Realtime, 30});
        recorder->StartRecording();
        RunRecordedFrames(*recorder, 3);
        // An ofstream does not create folders, so root has to exist before the plain file can be
        // written.
        fs::create_directories(root);
        // A file stands where the target's folder should be, so creating that folder must fail.
        // The temporary stream closes at the end of the statement, which puts the file on disk
        // before the stop runs.
        std::ofstream(root / "plain") << "x";
        // Accepts any standard exception: what matters here is that the failure arrives on the
        // main thread, not its exact type.
        EXPECT_TRUE(FailsOnTheMainThread<std::exception>(recorder->StopRecordingAsync((root / "plain" / "b.mp4").string())));
    }
    std::vector<std::string> videos;
    // Walks the redirected data and cache folders too, so a leftover of the first stop would be
    // found wherever it lay. A kept recording must still end in .mp4 to be counted.
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.path().extension() == ".mp4") videos.push_back(entry.path().string());
    }
    // An assertion and not an expectation, because front() on an empty vector is undefined.
    ASSERT_EQ(videos.size(), 1u) << "only the finished recording is kept";
    EXPECT_TRUE(videos.front().ends_with(PendingRecordingMoves::keptSuffix)) << videos.front();
    EXPECT_TRUE(test.log().Contains("it is kept at " + videos.front()));

    // RetryAll returns how many recordings reached their place. A failed retry must leave the kept
    // file for the next one.
    EXPECT_EQ(PendingRecordingMoves::RetryAll(), 0) << "the folder still cannot be made";
    EXPECT_TRUE(fs::exists(videos.front()));
    // With the plain file gone, its name is free for the folder.
    fs::remove(root / "plain");
    EXPECT_EQ(PendingRecordingMoves::RetryAll(), 1);
    EXPECT_FALSE(fs::exists(videos.front()));
    // Reading the width back shows that a playable 360p video arrived and not just a file of that
    // name.
    EXPECT_EQ(platform::testing::Probe((root / "plain" / "b.mp4").string())["width"], "640");
}

// The microphone route on a scripted device and permission platform: a refusal or a missing
// device records without sound; a granted device is asked once for all recordings, and its samples
// are recorded until the stop, after which a late buffer raises the drained signal only.
class SceneRecorderMicrophoneTest : public SceneRecorderTest {
protected:
    // The device found is kept in a static member, so without the reset a test would reuse the
    // device of the one before it and its query count would be wrong.
    void SetUp() override {
        SceneRecorder::microphoneDevice.reset();
        platform::IMicrophoneService::Use(microphone);
        PermissionsManager::UsePlatform(permissions);
    }
    // These settings belong to the process and outlive the fixture. Left in place, they would lead
    // later tests to this test's scripts.
    void TearDown() override {
        SceneRecorder::microphoneDevice.reset();
        platform::IMicrophoneService::Use(nullptr);
        PermissionsManager::UsePlatform(nullptr);
    }
    // Shared, because the service is given the same object that the test goes on scripting and
    // counting with.
    std::shared_ptr<ScriptedMicrophone> microphone = std::make_shared<ScriptedMicrophone>();
    std::shared_ptr<platform::ScriptedPermissionPlatform> permissions = std::make_shared<platform::ScriptedPermissionPlatform>();
};

// Makes three recorders that lose their sound at successive steps: the permission, the search for
// a device and the opening of it. The counters and the log run on across all three, so the later
// checks are totals.
TEST_F(SceneRecorderMicrophoneTest, ARefusedOrMissingMicrophoneRecordsWithoutSound) {
    using Answer = platform::ScriptedPermissionPlatform::Answer;
    engine::Camera& camera = Scene(false);
    microphone->device = platform::MicrophoneDeviceInfo{"Scripted", 16000, 1};
    // One scripted answer, used up by the first creation. The second one gets past the permission,
    // as its device query shows.
    permissions->answers[PermissionsManager::kMicrophonePermission] = {Answer::Deny};
    auto refused = Create(SceneRecorder::Quality::P720, camera, SceneRecorder::AudioInputType::Microphone, {Mode::Realtime, 30});
    EXPECT_EQ(refused->audioInputType, SceneRecorder::AudioInputType::Disabled);
    EXPECT_EQ(test.log().Count(engine::LogLevel::Error, "User did not grant microphone permissions"), 1);
    EXPECT_TRUE(test.log().Contains("recorder with no audio at 1280x720"));
    EXPECT_EQ(microphone->queries, 0) << "no device is looked for without the permission";
    EXPECT_EQ(microphone->starts, 0);

    microphone->device.reset();
    auto missing = Create(SceneRecorder::Quality::P720, camera, SceneRecorder::AudioInputType::Microphone, {Mode::Realtime, 30});
    EXPECT_EQ(missing->audioInputType, SceneRecorder::AudioInputType::Disabled);
    EXPECT_EQ(missing->sampleRate(), 0);
    EXPECT_EQ(missing->channelCount(), 0);
    EXPECT_EQ(microphone->queries, 1);
    EXPECT_EQ(microphone->starts, 0);
    // A search without result is not remembered, so a microphone connected later can still be
    // found.
    EXPECT_FALSE(SceneRecorder::microphoneDevice);
    EXPECT_EQ(test.log().Count(engine::LogLevel::Error, "User did not grant microphone permissions"), 1) << "no message";

    microphone->device = platform::MicrophoneDeviceInfo{"Scripted", 16000, 1};
    microphone->refusesToStart = true;
    auto unopened = Create(SceneRecorder::Quality::P720, camera, SceneRecorder::AudioInputType::Microphone, {Mode::Realtime, 30});
    EXPECT_EQ(unopened->audioInputType, SceneRecorder::AudioInputType::Disabled) << "a device that does not open";
    EXPECT_EQ(unopened->sampleRate(), 0);
    // One line for each of the three creations, whatever the reason for the missing sound.
    EXPECT_EQ(test.log().Count("recorder with no audio at 1280x720"), 3);
}

TEST_F(SceneRecorderMicrophoneTest, TheMicrophonesSamplesAreRecordedUntilTheStop) {
    Render();
    engine::Camera& camera = Scene(false);
    microphone->device = platform::MicrophoneDeviceInfo{"Scripted", 16000, 1};
    auto recorder = Create(SceneRecorder::Quality::P720, camera, SceneRecorder::AudioInputType::Microphone, {Mode::FixedTime, 20});
    EXPECT_EQ(recorder->audioInputType, SceneRecorder::AudioInputType::Microphone);
    EXPECT_EQ(recorder->sampleRate(), 16000);
    EXPECT_EQ(recorder->channelCount(), 1);
    // The 720p rate of 48000 per channel, for one channel.
    EXPECT_EQ(recorder->audioBitRate(), 48000);
    EXPECT_TRUE(test.log().Contains("recorder with microphone at 1280x720"));
    // Asserted, because the next line reads started, which is empty until a start has been
    // accepted.
    ASSERT_EQ(microphone->starts, 1) << "creation starts the microphone";
    EXPECT_EQ(microphone->started->name, "Scripted");
    ASSERT_TRUE(SceneRecorder::microphoneDevice);
    EXPECT_EQ(SceneRecorder::microphoneDevice->sampleRate, 16000);

    recorder->StartRecording();
    // With no frame skip each engine frame is a picture, so 30 passes give 30 / 20 = 1.5 s of
    // video. The microphone delivers 30 * 800 = 24000 samples, also 1.5 s at 16000 Hz, so both
    // tracks end together.
    for (int i = 0; i < 30; ++i) {
        RunRecordedFrames(*recorder, 1);
        microphone->Deliver(800);  // 1/20 s at 16 kHz per picture
    }
    EXPECT_FALSE(recorder->microphoneDrained());
    // Kept without awaiting it, so that a buffer can arrive between the stop and its completion.
    // This needs the stop to begin its work at the call and not at the first await.
    engine::Task<std::string> stop = recorder->StopRecordingAsync((root / "microphone.mp4").string());
    microphone->Deliver(800);  // after the stop cleared the clock
    const std::string path = Await(std::move(stop));
    EXPECT_TRUE(recorder->microphoneDrained()) << "the first buffer after the stop raises the signal";
    EXPECT_EQ(microphone->stops, 1) << "the stop stops the microphone";
    auto probe = platform::testing::Probe(path);
    EXPECT_EQ(probe["audio_codec"], "aac");
    EXPECT_EQ(probe["sample_rate"], "16000");
    EXPECT_EQ(probe["channels"], "1");
    EXPECT_NEAR(platform::testing::Duration(probe), 1.5, 0.1);

    // The device found first serves the next recording without a new query.
    auto next = Create(SceneRecorder::Quality::P360, camera, SceneRecorder::AudioInputType::Microphone, {Mode::Realtime, 30});
    EXPECT_EQ(next->audioInputType, SceneRecorder::AudioInputType::Microphone);
    EXPECT_EQ(microphone->queries, 1);
    // Only the search is saved. The second recorder opens the microphone again.
    EXPECT_EQ(microphone->starts, 2);
}

}  // namespace
}  // namespace Fizzmoor::Common
