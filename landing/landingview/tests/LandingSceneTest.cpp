#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/input/Pointer.h"
#include "engine/ui/UiSystem.h"
#include "foundation/devtools/DebugOptions.h"
#include "foundation/storage/SaveFileWrapper.h"
#include "landing/analytics/PartyMetagameAnalyticsTracker.h"
#include "landing/gallery/BGMManager.h"
#include "landing/landingview/PartyGameViewManager.h"
#include "landing/landingview/PartyLandingScene.h"
#include "landing/landingview/TaskIntroAnimation.h"
#include "foundation/focus/KeyboardController.h"
#include "landing/screens/LanguageSelectionView.h"
#include "landing/screens/PartySettingsView.h"
#include "landing/tasks/FollowOnInstagramTask.h"
#include "landing/tasks/TaskManager.h"
#include "landing/testing/LandingServicesFixture.h"
#include "platform/url/RecordingUrlOpener.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace Fizzmoor::Common {
namespace {

// The drawn landing scene as the app builds it.
class LandingSceneTest : public LandingServicesFixture {
protected:
    void SetUp() override {
        LandingServicesFixture::SetUp();
        DebugOptions::CreateCurrent();
        urls = std::make_shared<platform::RecordingUrlOpener>();
        platform::UrlOpener::Use(urls);
    }
    void TearDown() override {
        test->scenes().UnloadAll();
        platform::UrlOpener::Use(nullptr);
        DebugOptions::DestroyCurrent();
        LandingServicesFixture::TearDown();
    }
    void Build() {
        engine::ui::UiSystem::SetScreenSize({1280.0f, 720.0f});
        test->LoadScene([](engine::Scene& scene) {
            scene.CreateGameObject("Trackers").AddComponent<PartyMetagameAnalyticsTracker>();
            PartyLandingScene::Build(scene, {});
        });
        test->RunFrames(30);
        landing = engine::FindObjectOfType<PartyGameViewManager>();
        ASSERT_NE(landing, nullptr);
        gallery = landing->metaGameListView.get();
        ASSERT_NE(gallery, nullptr);
    }
    engine::AudioSource& Music() const { return *BGMManager::Instance()->audioSource; }
    bool GalleryOn() const { return gallery->galleryManager()->IsGalleryColliderEnabled(); }
    void Tap(const engine::GameObject& object) {
        engine::ui::UiSystem::UpdateLayout();
        const glm::vec3 p = object.transform().position();
        test->engine().input().pointer().Feed({engine::PointerEvent::Type::Down, {p.x, p.y}});
        test->RunFrames(1);
        test->engine().input().pointer().Feed({engine::PointerEvent::Type::Up, {p.x, p.y}});
        test->RunFrames(1);
    }
    void RunSeconds(double seconds) { test->RunFrames(static_cast<int>(seconds * 30.0) + 1, 1.0 / 30.0); }

    std::shared_ptr<platform::RecordingUrlOpener> urls;
    PartyGameViewManager* landing = nullptr;
    MetaGameListView* gallery = nullptr;
};

TEST_F(LandingSceneTest, MusicLoopsWhileTheLandingIsActive) {
    Build();
    const std::shared_ptr<engine::AudioClip>& clip = Music().clip();
    ASSERT_NE(clip, nullptr) << "the landing's music clip loads";
    EXPECT_NEAR(clip->length(), 16.0f, 0.01f);
    EXPECT_TRUE(Music().loop());
    EXPECT_TRUE(Music().isPlaying());
    // While a mini-game runs the landing is off, and so is its music.
    landing->gameObject().SetActive(false);
    test->RunFrames(1);
    EXPECT_FALSE(Music().isPlaying());
    landing->gameObject().SetActive(true);
    test->RunFrames(1);
    EXPECT_TRUE(Music().isPlaying());
}

TEST_F(LandingSceneTest, MusicLoopHasNoSeam) {
    Build();
    const engine::AudioClip& clip = *Music().clip();
    // The jump from the last sample back to the first is no bigger than any step inside the clip.
    float largestStep = 0.0f;
    float loudest = 0.0f;
    for (int i = 1; i < clip.samples(); ++i) {
        largestStep = std::max(largestStep, std::abs(clip.Sample(i, 0) - clip.Sample(i - 1, 0)));
        loudest = std::max(loudest, std::abs(clip.Sample(i, 0)));
    }
    EXPECT_LE(std::abs(clip.Sample(0, 0) - clip.Sample(clip.samples() - 1, 0)), largestStep);
    EXPECT_GT(loudest, 0.3f) << "audible";
    EXPECT_LE(loudest, 1.0f);
}

TEST_F(LandingSceneTest, TaskButtonIsIntroducedOnlyWhenTheTaskSystemOffersATask) {
    struct Case {
        const char* name;
        bool taskSystem;
        int completedMatches;
        bool offered;
    };
    const Case cases[] = {{"task system off", false, 6, false}, {"five matches", true, 5, false}, {"six matches", true, 6, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DebugOptions::Current()->SetEnableTaskSystem(c.taskSystem);
        saveFile->Save(LocalPersistence::SaveFileWrapper::kTimesCompletedMetagame, c.completedMatches);
        Build();
        ASSERT_NE(TaskManager::Instance(), nullptr) << "a task manager runs in the landing";
        EXPECT_EQ(gallery->taskIntroAnimation->activeSelf(), c.offered);
        EXPECT_EQ(GalleryOn(), !c.offered) << "the intro holds the gallery's input";
        EXPECT_FALSE(gallery->taskButton->activeSelf()) << "no button before the intro has played";
        RunSeconds(TaskIntroAnimation::kSeconds);
        EXPECT_FALSE(gallery->taskIntroAnimation->activeSelf());
        EXPECT_EQ(gallery->taskButton->activeSelf(), c.offered);
        EXPECT_TRUE(GalleryOn()) << "input is back after the intro";
        test->scenes().UnloadAll();
    }
}

TEST_F(LandingSceneTest, FollowTaskOpensTheSocialPageAndCompletesOnReturn) {
    DebugOptions::Current()->SetEnableTaskSystem(true);
    saveFile->Save(LocalPersistence::SaveFileWrapper::kTimesCompletedMetagame, 6);
    Build();
    RunSeconds(TaskIntroAnimation::kSeconds);
    ASSERT_TRUE(gallery->taskButton->activeSelf());
    Tap(*gallery->taskButton);
    test->RunFrames(2);
    ASSERT_EQ(urls->urls.size(), 1u) << "the social page opens";
    TaskItem& task = *TaskManager::Instance()->tasks.front();
    EXPECT_EQ(task.stateInfo.state, TaskItem::State::InProgress);
    EXPECT_FALSE(gallery->taskButton->activeSelf()) << "the button goes once the task runs";
    // The player comes back from the page.
    test->engine().SetAppPaused(true);
    test->engine().SetAppPaused(false);
    test->RunFrames(2);
    EXPECT_EQ(task.stateInfo.state, TaskItem::State::Completed);
    engine::Transform* thanks = gallery->transform().Find("TaskThanks");
    ASSERT_NE(thanks, nullptr);
    EXPECT_TRUE(thanks->gameObject().activeSelf()) << "thanks for following";
    RunSeconds(3.0);
    EXPECT_FALSE(thanks->gameObject().activeSelf());
    // Saved: a restart finds the task done and offers nothing.
    test->scenes().UnloadAll();
    Build();
    EXPECT_EQ(TaskManager::Instance()->tasks.front()->stateInfo.state, TaskItem::State::Completed);
    EXPECT_FALSE(gallery->taskIntroAnimation->activeSelf());
}

TEST_F(LandingSceneTest, TheLanguageListOpensFromTheSettingsWithOneKeyboardControllerTakingKeys) {
    Build();
    landing->OpenSettingsView(gallery);
    test->RunFrames(30);
    auto* settings = dynamic_cast<PartySettingsView*>(landing->TopView());
    ASSERT_NE(settings, nullptr);
    settings->TapLanguage();
    test->RunFrames(40);
    auto* language = dynamic_cast<LanguageSelectionView*>(landing->TopView());
    ASSERT_NE(language, nullptr);
    EXPECT_FALSE(test->log().Contains(KeyboardController::kMultipleControllersError));
    int enabled = 0;
    for (KeyboardController* keys : engine::FindObjectsOfType<KeyboardController>(false)) enabled += keys->enabled() ? 1 : 0;
    EXPECT_EQ(enabled, 1);
    language->OnTapClose();
    test->RunFrames(40);
    EXPECT_EQ(landing->TopView(), gallery);
    EXPECT_TRUE(gallery->GetComponent<KeyboardController>()->enabled()) << "the gallery takes the keys again";
}

}  // namespace
}  // namespace Fizzmoor::Common
