/*
 * Tests how a pool of audio sources hands out free ones and how the native audio manager picks its
 * sources. The pool tests run in a loaded scene and move playback forward by mixing frames by
 * hand, so they do not wait for real time. The manager test needs no scene, but it works on static
 * state, which it sets at the start and puts back at the end.
 */
#include "buildingblocks/kit/AudioSourceCollection.h"
#include "buildingblocks/kit/NativeAudioManager.h"

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSettings.h"
#include "engine/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::testing::TestEngine;

// One channel of 480 samples, so the clip lasts 480 frames at the default rate.
std::shared_ptr<engine::AudioClip> Beep() {
    return engine::AudioClip::Create("beep", std::vector<float>(480, 0.5f), 1, engine::AudioMixer::kDefaultSampleRate);
}

void Mix(int frames) {
    // Two floats per frame, matching the two channels that SetUp gives the mixer.
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    engine::AudioMixer::Instance().Mix(out.data(), frames);
}

class AudioSourceCollectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::AudioMixer::Instance().SetFormat(engine::AudioMixer::kDefaultSampleRate, 2);
        test.LoadScene([&](engine::Scene& scene) { pool = &scene.CreateGameObject("pool").AddComponent<Rhythm::AudioSourceCollection>(); });
    }
    TestEngine test;
    Rhythm::AudioSourceCollection* pool = nullptr;
};

TEST_F(AudioSourceCollectionTest, CreatesItsSourcesAsChildren) {
    ASSERT_EQ(pool->audioSources.size(), 10u);
    EXPECT_EQ(pool->transform().childCount(), 10);
    for (const auto& source : pool->audioSources) {
        ASSERT_TRUE(source);
        EXPECT_EQ(source->transform().parent(), &pool->transform());
    }
    EXPECT_EQ(pool->FindAvailableAudioSource(), pool->audioSources.front().get());
}

TEST_F(AudioSourceCollectionTest, TenScheduledClipsFillThePoolAndAnEleventhIsDroppedWithAnError) {
    const double start = engine::AudioSettings::dspTime() + 0.5;
    for (int i = 0; i < 10; ++i) {
        // A scheduled source counts as taken at once, although its start is still half a second
        // away.
        EXPECT_EQ(pool->FindAvailableAudioSource(), pool->audioSources[static_cast<size_t>(i)].get()) << "in list order";
        pool->PlayScheduled(Beep(), start);
    }
    EXPECT_EQ(pool->FindAvailableAudioSource(), nullptr);
    // The failed lookup itself is silent; the error comes from PlayScheduled.
    EXPECT_EQ(test.log().Count(engine::LogLevel::Error, "We are running out of audio source."), 0);

    pool->PlayScheduled(Beep(), start);
    EXPECT_EQ(test.log().Count(engine::LogLevel::Error, "We are running out of audio source."), 1);
    for (const auto& source : pool->audioSources) EXPECT_EQ(source->clip()->name(), "beep");

    // Once the DSP clock has played them out the sources are free again.
    Mix(static_cast<int>(0.5 * engine::AudioMixer::kDefaultSampleRate) + 2 * 480);
    // The mix covers the half second before the start, the 480 frames of the clip and 480 more to
    // spare.
    EXPECT_EQ(pool->FindAvailableAudioSource(), pool->audioSources.front().get());
}

TEST_F(AudioSourceCollectionTest, OnlyTheFirstNumOfAudioSourcesEntriesAreOffered) {
    // The sources were created with the scene, so the lower count narrows the search and leaves
    // the list as it was.
    pool->numOfAudioSources = 2;
    const double start = engine::AudioSettings::dspTime() + 0.5;
    pool->PlayScheduled(Beep(), start);
    pool->PlayScheduled(Beep(), start);
    EXPECT_EQ(pool->FindAvailableAudioSource(), nullptr) << "entries past the count are not used";
}

TEST(NativeAudioManagerTest, EffectSourcesAlternateAndThePlayerStaysOff) {
    // The index is static, so it gets a known value first. From 1 the picks go to 2, back to 1,
    // then 2; index 0 belongs to the background music and is skipped.
    Rhythm::NativeAudioManager::nextSoundEffectAudioSourceIndex = 1;
    std::vector<int32_t> picked;
    for (int i = 0; i < 3; ++i) picked.push_back(Rhythm::NativeAudioManager::GetAnySoundEffectAudioSource().index);
    EXPECT_EQ(picked, (std::vector<int32_t>{2, 1, 2}));
    EXPECT_EQ(Rhythm::NativeAudioManager::GetBackgroundMusicAudioSource().index, 0);
    const std::vector<Rhythm::NativeAudioManager::Source> all = Rhythm::NativeAudioManager::GetAllSoundEffectAudioSource();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].index, 1);
    EXPECT_EQ(all[1].index, 2);

    EXPECT_FALSE(Rhythm::NativeAudioManager::ShouldUseNativeAudio());
    Rhythm::NativeAudioManager::enabled = true;
    EXPECT_FALSE(Rhythm::NativeAudioManager::ShouldUseNativeAudio()) << "no low-latency player on this platform";
    Rhythm::NativeAudioManager::InitializeIfNeeded();
    EXPECT_FALSE(Rhythm::NativeAudioManager::IsInitialized());
    // Static as well: left on, it would carry over into later tests in the same process.
    Rhythm::NativeAudioManager::enabled = false;
}

}  // namespace
