/*
 * Tests the game instructions screen: how entries become video addresses, how arrows and notes
 * follow the pages, and what happens when a clip plays, cannot be opened or the device is offline.
 * The tests build a screen with MakeScreen and, except for the address test, give it a model made
 * from Game. They then call the view's handlers and read back its state, the log and the recorded
 * events. A clip opens on another thread, so tests that depend on the outcome wait with
 * FramesUntil, not for a fixed number of frames.
 */
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "engine/video/VideoPlayer.h"
#include "engine/video/tests/TestVideo.h"
#include "foundation/screens/GameInstructionsView.h"
#include "foundation/screens/GameInstructionsViewModel.h"
#include "foundation/screens/tests/ScreensFixture.h"

#include <filesystem>
#include <functional>
#include <thread>

using engine::GameObject;

namespace {

class GameInstructionsViewTest : public ScreensFixture {
protected:
    // Frames until `done`, yielding to the worker that opens the clip; the cap is far above need.
    bool FramesUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 100000 && !done(); ++i) {
            std::this_thread::yield();
            test.RunFrames(1, 0.001);
        }
        // The condition is asked once more, so one met by the very last frame still counts.
        return done();
    }

    // Builds the object tree and links the view's references, but leaves SetModel to the caller.
    // That lets a test first drop the player, move videoBaseAddress or replace the connection
    // check.
    GameInstructionsView& MakeScreen() {
        GameObject& root = GameObject::Create("Instructions");
        root.AddComponent<engine::ui::Canvas>();
        root.AddComponent<engine::ui::CanvasGroup>();
        auto& view = root.AddComponent<GameInstructionsView>();
        view.descriptionLabel = &GameObject::Create("Description", &root).AddComponent<engine::ui::Text>();
        GameObject& right = GameObject::Create("Right", &root);
        GameObject& left = GameObject::Create("Left", &root);
        view.rightArrowButton = &right.AddComponent<engine::ui::Button>();
        view.leftArrowButton = &left.AddComponent<engine::ui::Button>();
        right.SetActive(false);  // as the screen data leaves them
        left.SetActive(false);
        GameObject& container = GameObject::Create("Video", &root);
        view.videoContainer = &container;
        view.mediaPlayer = &container.AddComponent<engine::VideoPlayer>();
        view.offlineIndicator = &GameObject::Create("Offline", &root);
        view.videoBaseAddress = "https://media.example.org/how-to";
        return view;
    }
    static ActivityBase Game(std::vector<std::string> videos, std::vector<std::string> notes) {
        ActivityBase game;
        // The visit event reports this id by its name, so the playing test expects "EggDrop" in
        // game_id.
        game.id = Fizzmoor::Common::GameId::EggDrop;
        game.videos = std::move(videos);
        game.videoNotes = std::move(notes);
        return game;
    }
};

TEST_F(GameInstructionsViewTest, EntriesResolveToTheFileStoreUnlessTheyAreWebAddresses) {
    GameInstructionsView& view = MakeScreen();
    struct Case {
        const char* entry;
        const char* address;
    };
    const Case cases[] = {
        {"egg_drop_1.mp4", "https://media.example.org/how-to/egg_drop_1.mp4"},
        {"games/egg drop.mp4", "https://media.example.org/how-to/games/egg drop.mp4"},
        {"https://cdn.example.org/a.mp4", "https://cdn.example.org/a.mp4"},
        {"http://cdn.example.org/a.mp4", "http://cdn.example.org/a.mp4"},
        {"HTTPS://cdn.example.org/a.mp4", "https://media.example.org/how-to/HTTPS://cdn.example.org/a.mp4"},
    };
    for (const Case& c : cases) EXPECT_EQ(view.ResolveVideoAddress(c.entry), c.address) << c.entry;
}

// The larger of the two lists sets the number of pages, so two notes with one video make two
// pages. A single page counts as the last one: its arrows are hidden, with left enabled and right
// disabled underneath.
TEST_F(GameInstructionsViewTest, ArrowStatesFollowThePages) {
    struct Step {
        int index;
        bool left;
        bool right;
    };
    struct Case {
        const char* name;
        int videos;
        int notes;
        bool shown;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"one video, one note", 1, 1, false, {{0, true, false}}},
        {"two notes, one video", 1, 2, true, {{0, false, true}, {1, true, false}}},
        {"three videos", 3, 0, true, {{0, false, true}, {1, true, true}, {2, true, false}}},
    };
    for (const Case& c : cases) {
        GameInstructionsView& view = MakeScreen();
        view.mediaPlayer = nullptr;  // arrows only
        std::vector<std::string> videos, notes;
        for (int i = 0; i < c.videos; ++i) videos.push_back("v" + std::to_string(i) + ".mp4");
        for (int i = 0; i < c.notes; ++i) notes.push_back("note " + std::to_string(i));
        view.SetModel(std::make_shared<GameInstructionsViewModel>(Game(videos, notes)));
        for (size_t s = 0; s < c.steps.size(); ++s) {
            // The first step checks the page that SetModel shows; each later step presses right
            // once, so three steps visit pages 0, 1 and 2.
            if (s > 0) view.OnRightArrowPressed();
            const Step& step = c.steps[s];
            EXPECT_EQ(view.videoPlayerIndex, step.index) << c.name;
            EXPECT_EQ(view.leftArrowButton->interactable(), step.left) << c.name << " page " << step.index;
            EXPECT_EQ(view.rightArrowButton->interactable(), step.right) << c.name << " page " << step.index;
            EXPECT_EQ(view.rightArrowButton->gameObject().activeSelf(), c.shown) << c.name;
            // A page without a note of its own must show an empty description, as in the row with
            // three videos and no notes, so that no earlier text is left standing.
            const std::string note = step.index < c.notes ? "note " + std::to_string(step.index) : "";
            EXPECT_EQ(view.descriptionLabel->text(), note) << c.name;
        }
        // The screen goes at once, so the next row starts without the old one in the scene.
        engine::DestroyImmediate(&view.gameObject());
    }
}

TEST_F(GameInstructionsViewTest, PlaysAGeneratedVideoFromTheStoreAndDoesNotRestartIt) {
    const std::filesystem::path clip = engine::testing::WriteTestVideo("instructions", engine::testing::kColours);
    ASSERT_FALSE(clip.empty());
    GameInstructionsView& view = MakeScreen();
    view.videoBaseAddress = "file://" + clip.parent_path().string();
    auto model = std::make_shared<GameInstructionsViewModel>(Game({clip.filename().string()}, {"Catch the eggs!"}));
    view.SetModel(model);
    const std::string address = "file://" + clip.string();
    // The log line is expected straight after SetModel, before a frame has run; playback starts
    // later, hence the wait that follows.
    EXPECT_TRUE(test.log().Contains("Open video at " + address));
    ASSERT_TRUE(FramesUntil([&] { return view.mediaPlayer->isPlaying(); }));
    EXPECT_EQ(view.mediaPlayer->url(), address);
    EXPECT_EQ(view.descriptionLabel->text(), "Catch the eggs!");
    EXPECT_EQ(LastEvent("visit_game_instructions")["game_id"], "EggDrop");
    test.RunFrames(20);
    const int64_t frame = view.mediaPlayer->frame();
    EXPECT_GT(frame, 0);

    // Assigning an equal value still reaches the view, which finds its clip playing and returns
    // early. The frame number taken above shows whether playback went back to the start; it may
    // stay equal, because one engine frame need not bring a new video frame.
    model->activityBase = model->activityBase.Value();  // the same game again
    EXPECT_EQ(test.log().Count("Video is playing, return."), 1);
    test.RunFrames(1);
    EXPECT_GE(view.mediaPlayer->frame(), frame) << "not restarted";
}

TEST_F(GameInstructionsViewTest, AVideoThatCannotBeOpenedIsLoggedAndTheScreenStays) {
    GameInstructionsView& view = MakeScreen();
    view.videoBaseAddress = "file://" + std::filesystem::temp_directory_path().string();
    view.SetModel(std::make_shared<GameInstructionsViewModel>(Game({"jh-no-such-clip.mp4", "second.mp4"}, {"a", "b"})));
    // The failure arrives from the worker, so the test waits for its log line before looking at
    // the player.
    ASSERT_TRUE(FramesUntil([&] { return test.log().Contains("Failed load video: "); }));
    EXPECT_FALSE(view.mediaPlayer->isPlaying());
    EXPECT_TRUE(view.videoContainer->activeSelf());
    // Paging must go on working after a failed clip: the note changes to "b" although the second
    // video has no file either.
    view.OnRightArrowPressed();
    EXPECT_EQ(view.descriptionLabel->text(), "b");
    EXPECT_EQ(EventNames().back(), "tap_instructions_screen_right_arrow");
    view.OnLeftArrowPressed();
    // The first press returns from page 1 to page 0, and this second one must stay there.
    view.OnLeftArrowPressed();
    EXPECT_EQ(view.videoPlayerIndex, 0) << "never below the first page";
    EXPECT_EQ(EventNames().back(), "tap_instructions_screen_left_arrow");
    // The failed opens have to be handled by the view, not left behind as unobserved failures in
    // the engine.
    EXPECT_EQ(test.unobservedFailures(), 0);
}

TEST_F(GameInstructionsViewTest, OfflineShowsTheIndicatorAndTapsReachTheOpener) {
    GameInstructionsView& view = MakeScreen();
    // The connection check is replaced before SetModel, because the choice between video and
    // offline indicator is already made when that call returns.
    view.isConnected = [] { return false; };
    auto model = std::make_shared<GameInstructionsViewModel>(Game({"v.mp4"}, {"Jump!"}));
    int plays = 0, closes = 0;
    model->onTapPlay.Subscribe([&](const EmptyMessage&) { ++plays; });
    model->onTapClose.Subscribe([&](const EmptyMessage&) { ++closes; });
    view.SetModel(model);
    EXPECT_FALSE(view.videoContainer->activeSelf());
    EXPECT_TRUE(view.offlineIndicator->activeSelf());
    EXPECT_EQ(view.descriptionLabel->text(), "Jump!");
    EXPECT_FALSE(test.log().Contains("Open video at"));
    // Being offline stops only the video: the note is still shown, and both taps still reach the
    // model's subscribers.
    view.OnPlayPressed();
    view.OnClosePressed();
    EXPECT_EQ(plays, 1);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(view.OnBackPressed());
}

}  // namespace
