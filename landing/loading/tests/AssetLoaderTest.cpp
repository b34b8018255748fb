/*
 * Tests how loaded assets are kept and given back, first on the asset loader alone and then
 * through the audio preloader that uses one. The fixture installs a fake content system as the
 * current one, so a load stays open until the test finishes it by key, and the fake's release
 * counter shows what was handed back. The audio tests build a sound object in a scene, finish its
 * clip and then run frames or pull sound from the mixer. A load has to be started before it can be
 * finished.
 */
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "landing/loading/AssetLoader.h"
#include "landing/loading/AudioPreloader.h"
#include "landing/loading/tests/FakeSceneContentSystem.h"
#include "landing/testing/LandingServicesFixture.h"

#include <gtest/gtest.h>

namespace Fizzmoor::Common {
namespace {

class AssetLoaderTest : public LandingServicesFixture {
protected:
    void SetUp() override {
        LandingServicesFixture::SetUp();
        content = std::make_shared<FakeSceneContentSystem>();
        ISceneContentSystem::SetCurrent(content);
    }
    void TearDown() override {
        // The engine goes first, while the fake is still current, so that objects torn down with
        // it can still reach a content system.
        test.reset();
        ISceneContentSystem::SetCurrent(nullptr);
        LandingServicesFixture::TearDown();
    }

    static std::shared_ptr<engine::AudioClip> Clip(float seconds) {
        // One sample per 1/48000 second on a single channel: 0.1 s makes 4800 samples, 0.2 s makes
        // 9600.
        return engine::AudioClip::Create("Tone", std::vector<float>(static_cast<size_t>(48000 * seconds), 0.1f), 1, 48000);
    }

    std::shared_ptr<FakeSceneContentSystem> content;
};

TEST_F(AssetLoaderTest, EntriesFollowTheirLoadsAndMisuseIsLoggedNotThrown) {
    AssetLoader loader;
    loader.LoadReferences({"A", "B", "C"});
    AssetLoaderReference* a = loader.FindReference("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->handle.Status(), engine::OperationStatus::None) << "found while still loading";
    content->FinishAsset("A", std::string("asset A"));
    // B ends in failure and C is never finished, so the loader holds a succeeded, a failed and a
    // pending entry at once.
    content->FinishAsset("B", {}, false);
    ASSERT_NE(a->GetResult<std::string>(), nullptr);
    EXPECT_EQ(*a->GetResult<std::string>(), "asset A");
    // Asking for a type other than the stored one gives null, not an exception.
    EXPECT_EQ(a->GetResult<int>(), nullptr);

    // A failed entry is still returned, with an error logged; an unknown key gives null and a
    // different error.
    EXPECT_NE(loader.FindReference("B"), nullptr);
    EXPECT_EQ(test->log().Count(engine::LogLevel::Error, AssetLoader::kFindFailed), 1);
    EXPECT_EQ(loader.FindReference("Z"), nullptr);
    EXPECT_EQ(test->log().Count(engine::LogLevel::Error, AssetLoader::kFindMissing), 1);

    loader.ReleaseReferences({"A", "B", "C"});  // only the succeeded A
    EXPECT_EQ(content->assetReleases, 1);
    EXPECT_EQ(loader.assetsDictionary.count("A"), 0u);
    EXPECT_EQ(loader.assetsDictionary.count("B"), 1u);
    EXPECT_EQ(loader.assetsDictionary.count("C"), 1u);
    // The list form throws for a key that is gone, while the single form below only logs it.
    EXPECT_THROW(loader.ReleaseReferences({"A"}), std::out_of_range);

    loader.ReleaseReference("Z", true);
    EXPECT_EQ(test->log().Count(engine::LogLevel::Error, AssetLoader::kReleaseMissing), 1);
    loader.LoadReference("D");
    content->FinishAsset("D", 5);
    // With false the entry stays in the dictionary after its handle is released, which is why the
    // second call reports an invalid handle and not a missing key.
    loader.ReleaseReference("D", false);
    loader.ReleaseReference("D", false);  // released already: the handle is invalid
    EXPECT_EQ(test->log().Count(engine::LogLevel::Error, AssetLoader::kReleaseInvalid), 1);
    loader.ReleaseAllReferences();
    EXPECT_TRUE(loader.assetsDictionary.empty());
    // One release each for A and D; the failed B and the unfinished C add none.
    EXPECT_EQ(content->assetReleases, 2);
}

TEST_F(AssetLoaderTest, APreloaderWithoutPlayOnWakeKeepsTheClipAssigned) {
    struct Case {
        const char* name;
        bool enabled;
        bool playOnAwake;
    };
    // Each case switches off just one of the two conditions for playing on wake, so either alone
    // must be enough to keep the clip silent and assigned.
    for (const Case& c : {Case{"not on wake", true, false}, Case{"source disabled", false, true}}) {
        AudioPreloader* preloader = nullptr;
        engine::AudioSource* source = nullptr;
        test->LoadScene([&](engine::Scene& scene) {
            engine::GameObject& object = scene.CreateGameObject("Sound");
            // The object stays inactive until audioRef and the source are set up, so the preloader
            // wakes with its final settings.
            object.SetActive(false);
            source = &object.AddComponent<engine::AudioSource>();
            source->SetPlayOnAwake(c.playOnAwake);
            source->SetEnabled(c.enabled);
            preloader = &object.AddComponent<AudioPreloader>();
            preloader->audioRef = "Jingle";
            object.SetActive(true);
        });
        auto clip = Clip(0.1f);
        content->FinishAsset("Jingle", clip);
        test->RunFrames(30);
        EXPECT_EQ(source->clip(), clip) << c.name;
        EXPECT_FALSE(source->isPlaying()) << c.name;
        // The counter is not reset between cases, so a release in the first would show up in the
        // second too.
        EXPECT_EQ(content->assetReleases, 0) << c.name;
    }
}

TEST_F(AssetLoaderTest, APlayedClipIsReleasedAndClearedFromItsSource) {
    AudioPreloader* preloader = nullptr;
    engine::AudioSource* source = nullptr;
    test->LoadScene([&](engine::Scene& scene) {
        engine::GameObject& object = scene.CreateGameObject("Sound");
        object.SetActive(false);
        source = &object.AddComponent<engine::AudioSource>();
        source->SetPlayOnAwake(true);
        preloader = &object.AddComponent<AudioPreloader>();
        preloader->audioRef = "Jingle";
        object.SetActive(true);
    });
    content->FinishAsset("Jingle", Clip(0.2f));
    test->RunFrames(3);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(content->assetReleases, 0) << "kept while it plays";
    // The output pulls one second of sound (no device runs in the tests).
    std::vector<float> out(2 * 4800);
    // Ten pulls of 4800 stereo frames outlast the 0.2 s clip, which is used up by the second pull.
    for (int i = 0; i < 10; ++i) engine::AudioMixer::Instance().Mix(out.data(), 4800);
    ASSERT_TRUE(test->RunUntil([&] { return content->assetReleases == 1; }, 60, 0.02));
    EXPECT_EQ(source->clip(), nullptr) << "no source plays released audio";
    EXPECT_TRUE(preloader->assetLoader.assetsDictionary.empty());

    // A failed load leaves the source as it was.
    test->LoadScene([&](engine::Scene& scene) {
        engine::GameObject& object = scene.CreateGameObject("Sound");
        object.SetActive(false);
        source = &object.AddComponent<engine::AudioSource>();
        preloader = &object.AddComponent<AudioPreloader>();
        preloader->audioRef = "Missing";
        object.SetActive(true);
    });
    content->FinishAsset("Missing", {}, false);
    test->RunFrames(5);
    EXPECT_EQ(source->clip(), nullptr);
    EXPECT_EQ(preloader->audioClip, nullptr);
}

}  // namespace
}  // namespace Fizzmoor::Common
