/*
 * Builds the whole landing scene through PartyLandingScene::Build and checks it from outside:
 * background music, the task button's intro and follow task, keyboard ownership between screens,
 * and the quick match numbers. The fixture installs a recording URL opener and fresh debug
 * options; a test then calls Build, which runs frames until the view manager and its gallery exist
 * and keeps pointers to both. Time moves on only by running frames, and taps are fed as pointer
 * events. The kept pointers belong to the loaded scene, so after unloading a test must call Build
 * again before it uses them.
 */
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
#include "landing/screens/QuickmatchDetailsPopupView.h"
#include "landing/partymatch/FirstToFiveViewManager.h"
#include "landing/partymatch/PartyMatchArt.h"
#include "gameruntime/definitions/ActivityBaseLoader.h"
#include "landing/tasks/FollowOnInstagramTask.h"
#include "landing/tasks/TaskManager.h"
#include "landing/testing/LandingServicesFixture.h"
#include "platform/url/RecordingUrlOpener.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <regex>
#include <string>

namespace Fizzmoor::Common {
namespace {

// The drawn landing scene as the app builds it.
class LandingSceneTest : public LandingServicesFixture {
protected:
    // Debug options and URL opener are in place before a test builds the scene, so a page opened
    // by the follow task lands in `urls`.
    void SetUp() override {
        LandingServicesFixture::SetUp();
        DebugOptions::CreateCurrent();
        urls = std::make_shared<platform::RecordingUrlOpener>();
        platform::UrlOpener::Use(urls);
    }
    // The reverse of SetUp: the scene goes first, while the opener and the options its objects may
    // still use exist, and the base fixture goes last.
    void TearDown() override {
        test->scenes().UnloadAll();
        platform::UrlOpener::Use(nullptr);
        DebugOptions::DestroyCurrent();
        LandingServicesFixture::TearDown();
    }
    void Build(const PartyLandingContent& content = {}) {
        // Set before the scene loads, so layout and the tap positions taken from it are worked out
        // for one known screen size.
        engine::ui::UiSystem::SetScreenSize({1280.0f, 720.0f});
        test->LoadScene([content](engine::Scene& scene) {
            scene.CreateGameObject("Trackers").AddComponent<PartyMetagameAnalyticsTracker>();
            PartyLandingScene::Build(scene, content);
        });
        // Gives start callbacks and the opening of the gallery time to finish; `metaGameListView`
        // is read only after that.
        test->RunFrames(30);
        landing = engine::FindObjectOfType<PartyGameViewManager>();
        ASSERT_NE(landing, nullptr);
        gallery = landing->metaGameListView.get();
        ASSERT_NE(gallery, nullptr);
    }
    engine::AudioSource& Music() const { return *BGMManager::Instance()->audioSource; }
    // The gallery's collider stands for its input: it is off while a screen, an intro or a match
    // holds the gallery.
    bool GalleryOn() const { return gallery->galleryManager()->IsGalleryColliderEnabled(); }
    // Lays out first so the object's position is current, then uses that position as the screen
    // point. Press and release go into separate frames, so the input sees two distinct states
    // rather than both at once.
    void Tap(const engine::GameObject& object) {
        engine::ui::UiSystem::UpdateLayout();
        const glm::vec3 p = object.transform().position();
        test->engine().input().pointer().Feed({engine::PointerEvent::Type::Down, {p.x, p.y}});
        test->RunFrames(1);
        test->engine().input().pointer().Feed({engine::PointerEvent::Type::Up, {p.x, p.y}});
        test->RunFrames(1);
    }
    // Cuts to whole frames and adds one, so at least the asked time passes: 2.4 s gives 72 + 1 =
    // 73 frames of 1/30 s, about 2.43 s.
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
    // One frame lets the audio source follow the switch before it is asked.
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
    // Starts at 1 because a step needs the sample before it. Only channel 0 is looked at.
    for (int i = 1; i < clip.samples(); ++i) {
        largestStep = std::max(largestStep, std::abs(clip.Sample(i, 0) - clip.Sample(i - 1, 0)));
        loudest = std::max(loudest, std::abs(clip.Sample(i, 0)));
    }
    // The wrap from last to first sample is measured like any other step: with a largest step of
    // 0.05 and a last sample of 0.02, the first may lie between -0.03 and 0.07. A bigger jump
    // could be heard as a click at each repeat.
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
    // Five and six lie on both sides of the threshold. The first case has enough matches, so only
    // the switch can hold the task back.
    const Case cases[] = {{"task system off", false, 6, false}, {"five matches", true, 5, false}, {"six matches", true, 6, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DebugOptions::Current()->SetEnableTaskSystem(c.taskSystem);
        // Option and count are stored before Build, because the scene decides about the task while
        // it starts up.
        saveFile->Save(LocalPersistence::SaveFileWrapper::kTimesCompletedMetagame, c.completedMatches);
        Build();
        ASSERT_NE(TaskManager::Instance(), nullptr) << "a task manager runs in the landing";
        // Relies on the frames run by Build being shorter than the intro; otherwise the offered
        // case would find it already finished.
        EXPECT_EQ(gallery->taskIntroAnimation->activeSelf(), c.offered);
        EXPECT_EQ(GalleryOn(), !c.offered) << "the intro holds the gallery's input";
        EXPECT_FALSE(gallery->taskButton->activeSelf()) << "no button before the intro has played";
        // The full length is waited on top of the frames Build has run, so the intro is over
        // whenever it began.
        RunSeconds(TaskIntroAnimation::kSeconds);
        EXPECT_FALSE(gallery->taskIntroAnimation->activeSelf());
        EXPECT_EQ(gallery->taskButton->activeSelf(), c.offered);
        EXPECT_TRUE(GalleryOn()) << "input is back after the intro";
        // Each case needs a landing that starts from the saved count, without objects of the case
        // before.
        test->scenes().UnloadAll();
    }
}

TEST_F(LandingSceneTest, FollowTaskOpensTheSocialPageAndCompletesOnReturn) {
    DebugOptions::Current()->SetEnableTaskSystem(true);
    // Six is the lowest count at which the task is offered, as the test above shows.
    saveFile->Save(LocalPersistence::SaveFileWrapper::kTimesCompletedMetagame, 6);
    Build();
    RunSeconds(TaskIntroAnimation::kSeconds);
    ASSERT_TRUE(gallery->taskButton->activeSelf());
    Tap(*gallery->taskButton);
    test->RunFrames(2);
    ASSERT_EQ(urls->urls.size(), 1u) << "the social page opens";
    // The first task in the manager's list is taken to be the offered one, so a new task put
    // before it would change what this test checks.
    TaskItem& task = *TaskManager::Instance()->tasks.front();
    EXPECT_EQ(task.stateInfo.state, TaskItem::State::InProgress);
    EXPECT_FALSE(gallery->taskButton->activeSelf()) << "the button goes once the task runs";
    // The player comes back from the page.
    test->engine().SetAppPaused(true);
    // Opening the page alone leaves the task in progress; it is this pair of pause and resume that
    // moves it to Completed.
    test->engine().SetAppPaused(false);
    test->RunFrames(2);
    EXPECT_EQ(task.stateInfo.state, TaskItem::State::Completed);
    // Looked up by object name among the gallery's children, so renaming or moving that object
    // breaks the lookup.
    engine::Transform* thanks = gallery->transform().Find("TaskThanks");
    ASSERT_NE(thanks, nullptr);
    EXPECT_TRUE(thanks->gameObject().activeSelf()) << "thanks for following";
    RunSeconds(3.0);
    EXPECT_FALSE(thanks->gameObject().activeSelf());
    // Saved: a restart finds the task done and offers nothing.
    test->scenes().UnloadAll();
    // The save file outlives the scene, so the new task manager reads the stored state. `task` and
    // `thanks` pointed into the unloaded scene and are not used from here on; `landing` and
    // `gallery` are set anew.
    Build();
    EXPECT_EQ(TaskManager::Instance()->tasks.front()->stateInfo.state, TaskItem::State::Completed);
    EXPECT_FALSE(gallery->taskIntroAnimation->activeSelf());
}

TEST_F(LandingSceneTest, TheLanguageListOpensFromTheSettingsWithOneKeyboardControllerTakingKeys) {
    Build();
    // The language list is reached as a player reaches it, through the settings, so three views
    // with keyboard handling come up one after another: gallery, settings and list.
    landing->OpenSettingsView(gallery);
    test->RunFrames(30);
    auto* settings = dynamic_cast<PartySettingsView*>(landing->TopView());
    ASSERT_NE(settings, nullptr);
    settings->TapLanguage();
    test->RunFrames(40);
    auto* language = dynamic_cast<LanguageSelectionView*>(landing->TopView());
    ASSERT_NE(language, nullptr);
    // The controller logs this error when several of them are active together, so the log also
    // covers the moments between the checks.
    EXPECT_FALSE(test->log().Contains(KeyboardController::kMultipleControllersError));
    int enabled = 0;
    // Counts over the whole scene rather than asking the language list, so a controller left on by
    // the gallery or the settings is noticed too.
    for (KeyboardController* keys : engine::FindObjectsOfType<KeyboardController>(false)) enabled += keys->enabled() ? 1 : 0;
    EXPECT_EQ(enabled, 1);
    language->OnTapClose();
    test->RunFrames(40);
    // Closing the list leads to the gallery, not back to the settings, so the settings must have
    // left the stack by then.
    EXPECT_EQ(landing->TopView(), gallery);
    EXPECT_TRUE(gallery->GetComponent<KeyboardController>()->enabled()) << "the gallery takes the keys again";
}

// The first whole number in a text; -1 without one.
int NumberIn(const std::string& text) {
    std::smatch match;
    // Takes the first run of digits: "First to 3 of 5" gives 3.
    return std::regex_search(text, match, std::regex("[0-9]+")) ? std::stoi(match.str()) : -1;
}

// Quick Match tells one round count everywhere: the tile's minutes, the popup's estimate, its
// wins stepper and rule line, the match's target and the analytics of the match started.
TEST_F(LandingSceneTest, QuickMatchNumbersAgreeOnTheTileThePopupAndTheMatchStarted) {
    // The checks read numbers out of label texts, so the app's strings are loaded before the scene
    // is built.
    UseAppStrings();
    // The match's own manager, and one game it can offer (a scene under that game's name).
    const std::string scene = ActivityBaseLoader::Load(GameId::RezOzovida)->sceneName;
    // The scene registry is shared by the tests of a process, hence the check. The scene may stay
    // empty: being registered is enough for the game to be offered.
    if (!engine::SceneManager::IsRegistered(scene)) engine::SceneManager::RegisterScene(scene, [](engine::Scene&) {});
    PartyLandingContent content;
    content.viewManagers[GameId::FirstToFive] = PartyMatchArt::Manager();
    Build(content);
    PartyMetaGameTile* tile = nullptr;
    int index = 0;
    // `index` is declared outside the loop because ShowItem needs it later. A tile may be null or
    // have no game, and both are skipped.
    for (; index < static_cast<int>(gallery->allMetaGameTiles.size()); ++index) {
        PartyMetaGameTile* candidate = gallery->GetTileAndCache(index);
        if (candidate && candidate->game && candidate->game->id == GameId::FirstToFive) {
            tile = candidate;
            break;
        }
    }
    ASSERT_NE(tile, nullptr) << "the landing has a quick match tile";
    ASSERT_TRUE(tile->gameDurationLabel);
    // Read before the popup is opened, to compare with what the popup shows at opening.
    const int tileMinutes = NumberIn(tile->gameDurationLabel->text());

    // The tap below goes to the middle of the gallery, so the tile is brought there first and gets
    // two seconds to come to rest.
    gallery->galleryManager()->ShowItem(index, true);
    RunSeconds(2.0);
    Tap(gallery->galleryManager()->gameObject());
    RunSeconds(1.0);
    auto* popup = dynamic_cast<QuickmatchDetailsPopupView*>(landing->TopView());
    ASSERT_NE(popup, nullptr) << "the tile opens its popup";
    ASSERT_TRUE(popup->playerAndDurationLabel && popup->numberOfRoundsLabel && popup->introLabel);

    // What each place shows for the popup's round count.
    const auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        const int rounds = popup->NumberOfRounds();
        const std::string estimate = popup->playerAndDurationLabel->text();
        // The estimate names the players before the bullet and the duration after it. Cutting at
        // the bullet makes the first number the minutes: "2-4 players • 10 min" gives 10, not 2.
        // Without a bullet `substr` throws std::out_of_range and the test fails.
        const int minutes = NumberIn(estimate.substr(estimate.find("•")));
        const int wins = NumberIn(popup->numberOfRoundsLabel->text());
        EXPECT_EQ(rounds % 2, 1) << "an odd round count has a winner";
        // A best of 7 is won with (7 + 1) / 2 = 4 wins; the even round counts are ruled out by the
        // check before.
        EXPECT_EQ(wins, (rounds + 1) / 2) << "the stepper shows the wins of a best of " << rounds;
        EXPECT_EQ(NumberIn(popup->introLabel->text()), wins) << popup->introLabel->text();
        EXPECT_EQ(NumberIn(tile->gameDurationLabel->text()), minutes) << "the tile's minutes are the popup's estimate";
        EXPECT_GT(minutes, 0);
        return rounds;
    };
    const int opened = check("as opened");
    EXPECT_EQ(NumberIn(tile->gameDurationLabel->text()), tileMinutes) << "the tile showed before the popup what it opens with";
    ASSERT_TRUE(popup->incrementButton);
    popup->IncrementNumberOfRounds();
    test->RunFrames(2);
    const int more = check("one step up");
    // The stepper moves by two rounds, which is one win, and so keeps the count odd: 7 becomes 9
    // and the wins go from 4 to 5.
    EXPECT_EQ(more, opened + 2);
    EXPECT_GT(NumberIn(tile->gameDurationLabel->text()), tileMinutes) << "more rounds take longer";
    popup->DecrementNumberOfRounds();
    // One step up and two down aim below the opening count, so a match that took its default
    // instead of the chosen count would be noticed.
    popup->DecrementNumberOfRounds();
    test->RunFrames(2);
    const int chosen = check("two steps down");
    // Kept before Start, because the popup and its labels may be gone once the match opens.
    const int wins = NumberIn(popup->numberOfRoundsLabel->text());

    popup->TapStartButton();
    RunSeconds(2.0);
    const auto starts = Events("start_metagame");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0]["metagame_type"], "QuickMatch");
    // The event carries its values as text, so the count is turned into a string to compare.
    EXPECT_EQ(starts[0]["numberOfRounds"], std::to_string(chosen)) << "analytics logs the rounds the popup showed";
    auto* match = engine::FindObjectOfType<FirstToFiveViewManager>();
    ASSERT_NE(match, nullptr) << "Start opens the match";
    ASSERT_NE(match->bestOfNConfig, nullptr);
    EXPECT_EQ(match->bestOfNConfig->numberOfRounds, chosen);
    // Closes the circle: the match turns the rounds into its winning score by its own function,
    // which must agree with the popup's stepper.
    EXPECT_EQ(FirstToFiveViewManager::TargetForRounds(match->bestOfNConfig->numberOfRounds), wins)
        << "the match is won with the wins the popup promised";
}

}  // namespace
}  // namespace Fizzmoor::Common
