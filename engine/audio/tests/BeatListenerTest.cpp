/*
 * Checks beat finding on generated click tracks whose onset times are known. MakeClickTrack
 * returns samples and onsets together, and ExpectBeatsOnClicks pairs the onsets by index with the
 * beats found. The analyzer tests feed blocks straight in; the listener tests play the track
 * through a source and the shared mixer, alternating a mixed block with a scene frame, and collect
 * the times from onBeat.
 */
#include "engine/audio/AudioBeatListener.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/BeatAnalyzer.h"
#include "engine/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace engine::testing {
namespace {

constexpr int kBeatListenerRate = AudioMixer::kDefaultSampleRate;

struct ClickTrack {
    std::vector<float> samples;  // mono
    std::vector<double> clicks;  // onset times, seconds
};

// Clicks of 15 ms (a decaying 1.5 kHz tone) every 60 / bpm seconds from `offset`, over a quiet
// hum of `hum` amplitude; the hum's start at 0 is a sound onset too.
ClickTrack MakeClickTrack(double bpm, double seconds, double offset, float hum) {
    ClickTrack track;
    const size_t frames = static_cast<size_t>(seconds * kBeatListenerRate);
    track.samples.resize(frames);
    for (size_t i = 0; i < frames; ++i) {
        track.samples[i] = hum * static_cast<float>(std::sin(2.0 * std::numbers::pi * 220.0 * i / kBeatListenerRate));
    }
    // Without a hum the track starts silent, and there is no onset at 0.
    if (hum > 0.0f) track.clicks.push_back(0.0);
    const size_t clickFrames = static_cast<size_t>(0.015 * kBeatListenerRate);
    // Stops 0.05 s before the end, so the last click still gets a full analysis window: 2400
    // frames against a window of 1024.
    for (double t = offset; t < seconds - 0.05; t += 60.0 / bpm) {
        track.clicks.push_back(t);
        const size_t start = static_cast<size_t>(std::llround(t * kBeatListenerRate));
        for (size_t j = 0; j < clickFrames && start + j < frames; ++j) {
            // Falls to 1/e every 4 ms (192 frames) and to about 0.02 by the 15 ms cut, so the cut
            // itself is barely a step.
            const double envelope = std::exp(-static_cast<double>(j) / (0.004 * kBeatListenerRate));
            track.samples[start + j] += static_cast<float>(0.6 * envelope * std::sin(2.0 * std::numbers::pi * 1500.0 * j / kBeatListenerRate));
        }
    }
    return track;
}

// Every click has exactly one beat within one analysis window of it, and no beat is extra.
void ExpectBeatsOnClicks(const std::vector<double>& beats, const std::vector<double>& clicks, double window,
                         const char* name) {
    // A missing or extra beat would shift the pairs, so the sizes must match first; ASSERT leaves
    // this function, not the calling test.
    ASSERT_EQ(beats.size(), clicks.size()) << name;
    for (size_t i = 0; i < clicks.size(); ++i) {
        EXPECT_LT(std::abs(clicks[i] - beats[i]), window) << name << ", beat " << i << " at " << beats[i] << " for a click at "
                                                << clicks[i];
    }
}

TEST(BeatAnalyzerTest, FindsEveryClickOfAClickTrackWithinOneWindowAtTwoTempos) {
    struct Case {
        const char* name;
        double bpm;
        double offset;
        float hum;
        int block;  // frames per fed block, as an output device would hand them
    };
    // In the last case the first click starts at frame 12 * 1024 - 4 = 12284, with four frames in
    // one window and the rest in the next. Whichever window reports it, its start is less than
    // 1024 frames away: 1020 before or 4 after.
    const Case cases[] = {
        {"120 bpm", 120.0, 0.25, 0.0f, 1024},
        {"90 bpm over a hum, odd blocks", 90.0, 0.4137, 0.05f, 333},
        {"150 bpm, clicks across window edges", 150.0, (12 * 1024 - 4.0) / kBeatListenerRate, 0.02f, 4096},
    };
    for (const Case& c : cases) {
        ClickTrack track = MakeClickTrack(c.bpm, 6.0, c.offset, c.hum);
        BeatAnalyzer analyzer(kBeatListenerRate);
        std::vector<double> beats;
        // The offset doubles as the stream position; the blocks join up, so Feed does not restart
        // its window between them. Blocks of 333 frames do not divide 1024, so windows close in
        // the middle of a block.
        for (size_t at = 0; at < track.samples.size(); at += c.block) {
            const int frames = static_cast<int>(std::min<size_t>(c.block, track.samples.size() - at));
            analyzer.Feed(track.samples.data() + at, frames, 1, at, beats);
        }
        ExpectBeatsOnClicks(beats, track.clicks, analyzer.windowSeconds(), c.name);
    }
}

TEST(BeatAnalyzerTest, SilenceAndASteadyToneGiveNoBeatsAfterTheOnset) {
    BeatAnalyzer analyzer(kBeatListenerRate);
    std::vector<double> beats;
    std::vector<float> silence(kBeatListenerRate * 2, 0.0f);
    analyzer.Feed(silence.data(), static_cast<int>(silence.size()), 1, 0, beats);
    EXPECT_TRUE(beats.empty());

    std::vector<float> tone(kBeatListenerRate * 3);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 440.0 * i / kBeatListenerRate));
    // The tone starts at frame 96000, 768 frames into window 93, which is therefore a quarter
    // tone. Window 94 is all tone and about four times as strong, but starts only 0.02 s later, so
    // the minimum interval holds it back.
    analyzer.Feed(tone.data(), static_cast<int>(tone.size()), 1, silence.size(), beats);
    ASSERT_EQ(beats.size(), 1u) << "only the tone's start is a beat";
    EXPECT_NEAR(beats[0], 2.0, analyzer.windowSeconds());

    // Not-a-number samples (a broken decoder) count as silence and do not poison the history.
    std::vector<float> broken(kBeatListenerRate, std::nanf(""));
    analyzer.Feed(broken.data(), static_cast<int>(broken.size()), 1, silence.size() + tone.size(), beats);
    ClickTrack after = MakeClickTrack(120.0, 2.0, 0.5, 0.0f);
    analyzer.Feed(after.samples.data(), static_cast<int>(after.samples.size()), 1,
                  silence.size() + tone.size() + broken.size(), beats);
    // Clicks at 0.5, 1.0 and 1.5 s make three, plus the tone's onset.
    EXPECT_EQ(beats.size(), 1u + after.clicks.size());
}

// A click track played by a source through the engine mixer, mixed block by block in step with
// frames as the device thread would (here driven by the test).
class AudioBeatListenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        AudioMixer::Instance().SetFormat(kBeatListenerRate, 2);
        test.LoadScene([&](Scene& scene) {
            GameObject& camera = scene.CreateGameObject("camera");
            ear = &camera.AddComponent<AudioListener>();
            beats = &camera.AddComponent<AudioBeatListener>();
            source = &scene.CreateGameObject("music").AddComponent<AudioSource>();
        });
        beats->onBeat.Add([this](double time) { heard.push_back(time); });
    }

    // One frame of 1/60 s: 800 frames mixed, then the frame loop runs.
    void Play(double seconds) {
        std::vector<float> out(800 * 2);
        for (int i = 0; i < static_cast<int>(seconds * 60.0 + 0.5); ++i) {
            AudioMixer::Instance().Mix(out.data(), 800);
            test.RunFrames(1);
        }
    }

    TestEngine test;
    AudioListener* ear = nullptr;
    AudioBeatListener* beats = nullptr;
    AudioSource* source = nullptr;
    std::vector<double> heard;
};

TEST_F(AudioBeatListenerTest, RaisesOneBeatPerClickOfWhatPlaysOnTheMainThreadBesideTheRecordingTap) {
    int recorded = 0;
    ear->SetTap([&recorded](const float*, int frames, int) { recorded += frames; });
    ClickTrack track = MakeClickTrack(100.0, 4.0, 0.3, 0.03f);
    source->SetClip(AudioClip::Create("clicks", track.samples, 1, kBeatListenerRate));
    // The shared clock may have run on through earlier mixing, so beat times are compared relative
    // to this.
    const double start = AudioMixer::Instance().dspTime();
    source->Play();
    Play(4.0);

    std::vector<double> fromStart;
    for (double time : heard) fromStart.push_back(time - start);
    ExpectBeatsOnClicks(fromStart, track.clicks, beats->windowSeconds(), "100 bpm through the mixer");
    EXPECT_EQ(beats->beatCount(), static_cast<int>(track.clicks.size()));
    // 240 blocks of 800 are 192000 frames, the full 4 s at 48 kHz.
    EXPECT_EQ(recorded, 240 * 800) << "the recording tap still gets every block";
    // The tap refers to the local counter, so it is removed before that goes out of scope.
    ear->SetTap({});
}

TEST_F(AudioBeatListenerTest, HearsNothingWhileInactiveAndAgainOnceActive) {
    ClickTrack track = MakeClickTrack(120.0, 4.0, 0.25, 0.0f);
    source->SetClip(AudioClip::Create("clicks", track.samples, 1, kBeatListenerRate));
    source->Play();
    // The source plays on meanwhile; its clicks at 0.25 to 1.75 s go unheard.
    beats->SetEnabled(false);
    Play(2.0);
    EXPECT_TRUE(heard.empty());
    beats->SetEnabled(true);
    Play(2.0);
    // 2.25, 2.75, 3.25 and 3.75 s; the next would be at 4.25, after the end.
    EXPECT_EQ(heard.size(), 4u) << "the clicks of the last two seconds";
}

}  // namespace
}  // namespace engine::testing
