/*
 * Runs sources, the listener and pushed streams through the shared mixer and checks the samples
 * that come out. The fixture builds a scene with a listener and a speaker; a test sets up
 * playback, then calls Mix to move the audio clock by an exact number of frames. Taps append what
 * they receive to a Recorder, so an index is frame * 2 + channel, counted from the last clear.
 * Mixer format, listener volume and pause are shared between tests and have to be put back.
 */
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSettings.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioStream.h"
#include "engine/audio/tests/TestWav.h"
#include "engine/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>

namespace engine::testing {
namespace {

constexpr int kAudioSourceRate = AudioMixer::kDefaultSampleRate;

// Collects what a tap receives.
struct Recorder {
    std::mutex mutex;
    std::vector<float> samples;
    int channels = 0;
    AudioTap Tap() {
        return [this](const float* data, int frames, int ch) {
            std::lock_guard lock(mutex);
            // Blocks are appended in order; the channel count is that of the latest one.
            channels = ch;
            samples.insert(samples.end(), data, data + static_cast<size_t>(frames) * ch);
        };
    }
};

class AudioSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Earlier tests may have moved the shared mixer's format.
        AudioMixer::Instance().SetFormat(kAudioSourceRate, 2);
        test.LoadScene([&](Scene& scene) {
            GameObject& camera = scene.CreateGameObject("camera");
            listener = &camera.AddComponent<AudioListener>();
            source = &scene.CreateGameObject("speaker").AddComponent<AudioSource>();
        });
        // 480 frames at 48 kHz, 0.01 s: the lengths and offsets in the tests build on this.
        clip = AudioClip::Load(WriteSoundFile("half.wav", std::vector<float>(480, 0.5f), 1, kAudioSourceRate));
        ASSERT_NE(clip, nullptr);
    }
    void TearDown() override {
        // Both are static, so they would carry over into the next test.
        AudioListener::SetPause(false);
        AudioListener::SetVolume(1.0f);
    }
    std::vector<float> Mix(int frames) {
        // Two values per frame, matching the stereo format set in SetUp.
        std::vector<float> out(static_cast<size_t>(frames) * 2);
        AudioMixer::Instance().Mix(out.data(), frames);
        return out;
    }

    TestEngine test;
    AudioListener* listener = nullptr;
    AudioSource* source = nullptr;
    std::shared_ptr<AudioClip> clip;
};

TEST_F(AudioSourceTest, SourceTapReceivesTheMixedSamplesOfAOneShotWithoutPlayingThem) {
    Recorder tapped, heard;
    source->SetTap(tapped.Tap());
    listener->SetTap(heard.Tap());
    source->SetVolume(0.8f);
    source->PlayOneShot(clip, 0.5f);
    EXPECT_TRUE(source->isPlaying());
    Mix(1024);

    ASSERT_EQ(tapped.samples.size(), 2048u);
    EXPECT_EQ(tapped.channels, AudioSettings::speakerModeChannels());
    EXPECT_NEAR(tapped.samples[0], 0.2f, 1e-4f) << "clip 0.5 x volume 0.8 x one-shot scale 0.5";
    // The clip's last frame, right channel.
    EXPECT_NEAR(tapped.samples[479 * 2 + 1], 0.2f, 1e-4f);
    EXPECT_FLOAT_EQ(tapped.samples[480 * 2], 0.0f) << "the one-shot ends with its clip";
    ASSERT_EQ(heard.samples.size(), 2048u);
    for (float s : heard.samples) ASSERT_FLOAT_EQ(s, 0.0f) << "a recording tap keeps the source off the output";
    EXPECT_FALSE(source->isPlaying());

    source->SetTap(tapped.Tap(), true);
    source->PlayOneShot(clip);
    Mix(16);
    // The recorder already holds the 2048 silent values of the first block, so this is the first
    // new one: 0.5 x 0.8, with the one-shot at full scale.
    EXPECT_NEAR(heard.samples[2048], 0.4f, 1e-4f) << "with playOutput the listener hears it";
}

TEST_F(AudioSourceTest, ScheduledPlayStartsExactlyOnTheDspClock) {
    Recorder heard;
    listener->SetTap(heard.Tap());
    source->SetClip(clip);
    double start = AudioSettings::dspTime() + 0.005;  // 240 frames ahead
    // The start falls inside the block mixed below, so a start rounded to the block would fail.
    source->PlayScheduled(start);
    EXPECT_TRUE(source->isPlaying()) << "scheduled counts as playing";
    Mix(1024);
    ASSERT_EQ(heard.samples.size(), 2048u);
    EXPECT_FLOAT_EQ(heard.samples[239 * 2], 0.0f);
    EXPECT_NEAR(heard.samples[240 * 2], 0.5f, 1e-4f);
    // 240 + 480 = 720 is the first frame after the clip.
    EXPECT_NEAR(heard.samples[719 * 2], 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(heard.samples[720 * 2], 0.0f);
}

TEST_F(AudioSourceTest, PitchLoopPauseMuteAndStop) {
    Recorder heard;
    listener->SetTap(heard.Tap());
    source->SetClip(clip);

    source->SetPitch(2.0f);
    source->Play();
    Mix(480);
    // 480 samples at two per frame last 240 frames, 0 to 239.
    EXPECT_NEAR(heard.samples[239 * 2], 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(heard.samples[240 * 2], 0.0f) << "twice the rate, half the length";

    source->SetPitch(1.0f);
    source->SetLoop(true);
    source->Play();
    heard.samples.clear();
    // Two and a half passes of the 480-frame clip, so two loop joins are covered.
    Mix(1200);
    for (int i = 0; i < 1200; ++i) ASSERT_NEAR(heard.samples[i * 2], 0.5f, 1e-4f) << "looped, frame " << i;
    EXPECT_TRUE(source->isPlaying());

    // After 1200 frames the loop is at 1200 - 2 * 480 = 240; the 96 muted frames later end at 336,
    // short of a wrap that would upset the time comparison.
    float at = source->time();
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    heard.samples.clear();
    Mix(100);
    EXPECT_FLOAT_EQ(heard.samples[0], 0.0f);
    EXPECT_FLOAT_EQ(source->time(), at) << "paused sources hold their place";
    source->UnPause();

    source->SetMute(true);
    heard.samples.clear();
    Mix(96);
    EXPECT_FLOAT_EQ(heard.samples[0], 0.0f);
    EXPECT_NEAR(source->time(), at + 96.0f / kAudioSourceRate, 1e-6f) << "muted sources keep playing";
    source->SetMute(false);

    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    heard.samples.clear();
    Mix(16);
    EXPECT_FLOAT_EQ(heard.samples[0], 0.0f);
}

TEST_F(AudioSourceTest, ListenerVolumeAndPauseActOnTheWholeOutput) {
    Recorder heard;
    listener->SetTap(heard.Tap());
    source->SetClip(clip);
    source->Play();
    AudioListener::SetVolume(0.5f);
    Mix(10);
    EXPECT_NEAR(heard.samples[0], 0.25f, 1e-4f);
    AudioListener::SetPause(true);
    double before = AudioSettings::dspTime();
    Mix(10);
    // Index 20 is the first value of the paused block, after 10 stereo frames.
    EXPECT_FLOAT_EQ(heard.samples[20], 0.0f);
    EXPECT_GT(AudioSettings::dspTime(), before) << "the clock runs on while paused";
    AudioListener::SetPause(false);
    // 10 + 460 = 470 of the clip's 480 frames are used. Had the pause cost 10 more, the clip would
    // be at its end and isPlaying would not hold.
    Mix(460);
    EXPECT_NEAR(heard.samples.back(), 0.25f, 1e-4f) << "the source was held, not advanced";
    EXPECT_TRUE(source->isPlaying());

    listener->gameObject().SetActive(false);
    size_t count = heard.samples.size();
    Mix(10);
    EXPECT_EQ(heard.samples.size(), count) << "an inactive listener's tap gets nothing";
}

TEST_F(AudioSourceTest, PlayOnAwakeDeactivationAndClipAtPoint) {
    GameObject& other = test.scenes().GetActiveScene()->CreateGameObject("jukebox");
    // Inactive before the source is added, so that clip and play-on-awake are set by the time it
    // first becomes active.
    other.SetActive(false);
    auto& jukebox = other.AddComponent<AudioSource>();
    jukebox.SetClip(clip);
    jukebox.SetPlayOnAwake(true);
    EXPECT_FALSE(jukebox.isPlaying());
    other.SetActive(true);
    EXPECT_TRUE(jukebox.isPlaying()) << "plays when it becomes active";
    other.SetActive(false);
    EXPECT_FALSE(jukebox.isPlaying()) << "deactivation stops it";

    AudioSource::PlayClipAtPoint(clip, {1, 2, 3});
    GameObject* temporary = GameObject::Find("One shot audio");
    ASSERT_NE(temporary, nullptr);
    EXPECT_EQ(temporary->transform().position(), glm::vec3(1, 2, 3));
    EXPECT_TRUE(temporary->GetComponent<AudioSource>()->isPlaying());
    test.RunFrames(2);  // the clip lasts 0.01 s
    EXPECT_EQ(GameObject::Find("One shot audio"), nullptr) << "removes itself when done";
}

TEST_F(AudioSourceTest, PushedStreamPlaysAsItComesAndKeepsAtMostItsLimit) {
    Recorder heard;
    listener->SetTap(heard.Tap());
    AudioStream stream;
    std::vector<float> chunk(200, 0.5f);  // 100 stereo frames
    stream.Push(chunk.data(), 100);
    EXPECT_EQ(stream.queuedFrames(), 100u);
    stream.SetPaused(true);
    // The queued count must not move although 50 frames are mixed.
    Mix(50);
    EXPECT_FLOAT_EQ(heard.samples[0], 0.0f);
    EXPECT_EQ(stream.queuedFrames(), 100u) << "paused: kept";
    stream.SetPaused(false);
    stream.SetVolume(0.5f);
    heard.samples.clear();
    // 100 frames are queued and 150 asked for, so the block crosses the end of the queue.
    Mix(150);
    EXPECT_NEAR(heard.samples[99 * 2], 0.25f, 1e-6f);
    EXPECT_FLOAT_EQ(heard.samples[100 * 2], 0.0f) << "silent once the queue runs dry";
    EXPECT_EQ(stream.queuedFrames(), 0u);

    // Three seconds in one push, one more than kMaxSeconds; 2 * 48000 = 96000 frames stay.
    std::vector<float> long_(static_cast<size_t>(kAudioSourceRate) * 3 * 2, 0.1f);
    stream.Push(long_.data(), static_cast<size_t>(kAudioSourceRate) * 3);
    EXPECT_EQ(stream.queuedFrames(), static_cast<size_t>(AudioStream::kMaxSeconds * kAudioSourceRate)) << "oldest dropped";
    stream.Clear();
    EXPECT_EQ(stream.queuedFrames(), 0u);
}

TEST(AudioDeviceTest, OpensTheDummyOutputAndAdoptsItsFormat) {
    // Never the machine's real output, however the test was started.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(AudioDevice::Open()) << "SDL_AUDIODRIVER=dummy must open";
    EXPECT_TRUE(AudioDevice::isOpen());
    EXPECT_GT(AudioSettings::outputSampleRate(), 0);
    EXPECT_GE(AudioSettings::speakerModeChannels(), 1);
    AudioDevice::Close();
    EXPECT_FALSE(AudioDevice::isOpen());
    // The device may have changed the shared mixer's format.
    AudioMixer::Instance().SetFormat(kAudioSourceRate, 2);
}

}  // namespace
}  // namespace engine::testing
