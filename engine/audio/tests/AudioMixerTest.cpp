/*
 * Checks clip decoding and the mixer's arithmetic without an audio device. The clip tests write
 * small files through WriteSoundFile and load them back, or feed in bad input and count the logged
 * errors. The mixer tests use a mixer of their own instead of the shared one, add voices through
 * MixerFixture and pull blocks by hand, so sample positions and clock values can be worked out
 * exactly.
 */
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/tests/TestWav.h"
#include "engine/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace engine::testing {
namespace {

TEST(AudioClipTest, DecodesGeneratedWavAndOgg) {
    std::vector<float> mono(480, 0.5f);
    auto wav = AudioClip::Load(WriteSoundFile("mono.wav", mono, 1, 48000));
    ASSERT_NE(wav, nullptr);
    EXPECT_EQ(wav->channels(), 1);
    EXPECT_EQ(wav->frequency(), 48000);
    EXPECT_EQ(wav->samples(), 480);
    EXPECT_FLOAT_EQ(wav->length(), 0.01f);
    // The file holds 16-bit samples, in steps of about 0.00003, so the tolerance leaves room for
    // rounding.
    EXPECT_NEAR(wav->Sample(100, 0), 0.5f, 1e-4f);
    EXPECT_TRUE(wav->name().ends_with("_mono")) << "named after the file: " << wav->name();

    std::vector<float> stereo;
    for (int i = 0; i < 4410; ++i) {
        float v = 0.5f * std::sin(2.0f * 3.14159265f * 440.0f * static_cast<float>(i) / 44100.0f);
        stereo.push_back(v);
        stereo.push_back(-v);
    }
    auto ogg = AudioClip::Load(WriteSoundFile("tone.ogg", stereo, 2, 44100, SF_FORMAT_OGG | SF_FORMAT_VORBIS));
    ASSERT_NE(ogg, nullptr);
    EXPECT_EQ(ogg->channels(), 2);
    EXPECT_EQ(ogg->frequency(), 44100);
    EXPECT_NEAR(ogg->length(), 0.1f, 0.005f);
    float peak = 0.0f;
    for (int i = 0; i < ogg->samples(); ++i) peak = std::max(peak, ogg->Sample(i, 0));
    EXPECT_NEAR(peak, 0.5f, 0.05f) << "lossy, but the tone is there";
}

TEST(AudioClipTest, UnreadableFilesAreRefusedWithALoggedError) {
    auto text = TempPath("not_sound.wav");
    std::ofstream(text) << "this is not a sound file";
    auto empty = TempPath("empty.ogg");
    std::ofstream(empty).close();
    struct Case {
        const char* name;
        std::string path;
    };
    const Case cases[] = {
        {"missing", TempPath("missing.wav")},
        {"text", text},
        {"empty", empty},
        {"folder", std::filesystem::temp_directory_path().string()},
    };
    for (const auto& c : cases) {
        LogCapture log;
        EXPECT_EQ(AudioClip::Load(c.path), nullptr) << c.name;
        EXPECT_EQ(log.Count(LogLevel::Error, "AudioClip: cannot read '" + c.path + "'"), 1) << c.name;
    }
    LogCapture log;
    // Three samples do not fill whole stereo frames, and the second clip has a rate of 0.
    EXPECT_EQ(AudioClip::Create("odd", std::vector<float>(3, 0.0f), 2, 48000), nullptr);
    EXPECT_EQ(AudioClip::Create("rate", std::vector<float>(2, 0.0f), 1, 0), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error, "AudioClip: refused clip"), 2);
}

// A mixer with one source playing `clip` from the start, for driving it directly.
struct MixerFixture {
    AudioMixer mixer{48000, 2};
    std::shared_ptr<detail::AudioSourceState> source = mixer.AddSource();
    void Play(std::shared_ptr<AudioClip> clip) {
        detail::AudioVoice voice;
        voice.clip = std::move(clip);
        voice.main = true;
        // The list is shared with Mix, so it changes under the mixer's lock.
        mixer.Locked([&] { source->voices.push_back(voice); });
    }
    std::vector<float> Mix(int frames) {
        std::vector<float> out(static_cast<size_t>(frames) * 2);
        mixer.Mix(out.data(), frames);
        return out;
    }
};

TEST(AudioMixerTest, ResamplesMonoClipsOntoEveryChannelWithInterpolation) {
    MixerFixture f;
    std::vector<float> ramp;
    for (int i = 0; i < 100; ++i) ramp.push_back(static_cast<float>(i) / 100.0f);
    f.Play(AudioClip::Create("ramp", ramp, 1, 24000));
    auto out = f.Mix(256);
    EXPECT_FLOAT_EQ(out[0], 0.0f);
    // A 24 kHz clip moves on half a sample per 48 kHz frame, and out is stereo, so index 2 is
    // frame 1 at clip position 0.5: (0.0 + 0.01) / 2.
    EXPECT_FLOAT_EQ(out[2], 0.005f) << "half-way between the first two samples";
    EXPECT_FLOAT_EQ(out[4], 0.01f);
    EXPECT_FLOAT_EQ(out[5], 0.01f) << "right channel gets the mono sample too";
    EXPECT_FLOAT_EQ(out[198 * 2], 0.99f) << "24 kHz lasts twice as many output frames";
    // Frame 199 is at position 99.5, past the last sample at 99, with no neighbour left to blend
    // with.
    EXPECT_FLOAT_EQ(out[199 * 2], 0.99f) << "the last sample is held, not faded to silence";
    EXPECT_FLOAT_EQ(out[200 * 2], 0.0f);
    EXPECT_TRUE(f.mixer.Locked([&] { return f.source->voices.empty(); })) << "a finished voice is dropped";
    EXPECT_DOUBLE_EQ(f.mixer.dspTime(), 256.0 / 48000.0);
}

TEST(AudioMixerTest, FormatChangeKeepsTheClockInSecondsAndOutputIsClamped) {
    MixerFixture f;
    // 4800 frames at 48 kHz are 0.1 s; the same count read at 44.1 kHz would be about 0.109 s.
    f.Mix(4800);
    f.mixer.SetFormat(44100, 2);
    EXPECT_NEAR(f.mixer.dspTime(), 0.1, 1e-9);
    EXPECT_EQ(f.mixer.sampleRate(), 44100);

    auto loud = AudioClip::Create("loud", std::vector<float>(20, 0.9f), 1, 44100);
    f.Play(loud);
    f.Play(loud);
    auto out = f.Mix(8);
    // 0.9 + 0.9 = 1.8 without the clamp.
    EXPECT_FLOAT_EQ(out[0], 1.0f) << "two loud voices clip at full scale";

    std::vector<float> odd(5, 7.0f);  // two stereo frames and half of one
    // The loud clips have 20 frames and 8 are used, so they still sound here. The filler 7.0 would
    // show up in a value that MixSamples left alone.
    f.mixer.MixSamples(odd.data(), odd.size());
    EXPECT_FLOAT_EQ(odd[3], 1.0f);
    EXPECT_FLOAT_EQ(odd[4], 0.0f) << "the partial frame is silence";
}

}  // namespace
}  // namespace engine::testing
