/*
 * Drives the session video screen frame by frame in a test engine, with a generated MP4 to play
 * and recording doubles for analytics, sharing and the gallery. The fixture points the file
 * manager and preferences at a temporary folder, and its helpers build the screen by hand and run
 * frames until work on other threads shows its result. Tests then call the view's handlers or
 * publish the model's messages, and check the player, the widgets, the log and the files. Several
 * tests loop over cases, so they compare with counts taken before or destroy the screen between
 * rounds.
 */
#include "gameruntime/views/SessionVideoView.h"
#include "gameruntime/views/VideoScrubber.h"
#include "gameruntime/views/tests/Mp4Clip.h"

#include "backend/operations/generated/GetGameSessionByLocalIdResult.h"
#include "backend/operations/generated/GetGameSessionByLocalId_GameSessions_Edges_GameSessionEdge.h"
#include "backend/operations/generated/GetGameSessionByLocalId_GameSessions_Edges_Node_GameSession.h"
#include "backend/operations/generated/GetGameSessionByLocalId_GameSessions_GameSessionConnection.h"
#include "engine/core/GameObject.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "foundation/analytics/AnalyticsManager.h"
#include "foundation/storage/PlayerPrefsStore.h"
#include "foundation/views/AlertDialogTemplate.h"
#include "foundation/views/AlertDialogView.h"
#include "foundation/views/ViewManager.h"
#include "media/sessionfiles/SessionFileManager.h"
#include "platform/analytics/RecordingAttribution.h"
#include "platform/analytics/RecordingEngagement.h"
#include "platform/analytics/RecordingProductAnalytics.h"
#include "media/sharing/VideoShareUtils.h"
#include "platform/sharing/IGalleryService.h"
#include "platform/sharing/IShareSheet.h"
#include "platform/sharing/ShareOutcome.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Fizzmoor::Common::testing {
namespace {

namespace fs = std::filesystem;
using Location = SessionFileManager::Location;
using Quality = SceneRecorder::Quality;
using QueryResult = SessionVideoViewModel::SessionQueryResult;

// Forty frames at 10 fps last 4 s, longer than the overlay's 2.5 s delay. The last frame has index
// 39, which is why positions on the bar are scaled by `kClipFrames - 1`.
constexpr int kClipFrames = 40;
constexpr int kClipFps = 10;

// Opens the sheet and reports a share at once.
class InstantShareSheet : public platform::IShareSheet {
public:
    // Completes inside the call, so a share needs no user and no extra frame to finish. The path
    // is stored first, so it is already recorded when the completion runs.
    void Share(const platform::ShareRequest& request, Completion completion) override {
        requests.push_back(request.filePath);
        completion(ShareOutcome::Shared, std::nullopt);
    }
    std::vector<std::string> requests;
};

// Holds everything the screen reaches through process-wide hooks: folders, preferences, analytics
// and the share sheet. SetUp installs them before the engine exists, and TearDown removes the
// engine before it takes them away.
class SessionVideoViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("jh-session-video-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
        // The folders are redirected before the manager is initialized, so its files land under
        // `root` from the start.
        SessionFileManager::SetAppFolders(root / "data", root / "cache");
        SessionFileManager::Initialize();
        prefs = std::make_unique<engine::PreferenceStore>(root / "prefs.sqlite");
        PlayerPrefsStore::UseStore(prefs.get());
        platform::IProductAnalyticsService::SetCurrent(product);
        platform::IEngagementService::SetCurrent(std::make_shared<platform::RecordingEngagement>());
        platform::IAttributionService::SetCurrent(std::make_shared<platform::RecordingAttribution>());
        // The manager's state is process-wide; without the reset, what an earlier test left there
        // would carry over into this one.
        AnalyticsManager::ResetState();
        platform::IShareSheet::Use(sheet);
        clip = (root / "clip.mp4").string();
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs on a
        // missing clip.
        ASSERT_TRUE(WriteMp4Clip(clip, 64, 48, kClipFrames, kClipFps));
        engine::ui::UiSystem::SetScreenSize({1280.0f, 720.0f});
        test = std::make_unique<engine::testing::TestEngine>();
        test->LoadScene([this](engine::Scene& scene) {
            events = &scene.CreateGameObject("EventSystem").AddComponent<engine::ui::EventSystem>();
            screens = &scene.CreateGameObject("Screens");
            // The delete and download dialogs need this manager. It gets both the narrow and the
            // wide template, so a dialog can be made whichever one it picks.
            manager = &screens->AddComponent<ViewManager>();
            manager->eventSystem = events;
            manager->alertDialogTemplate = AlertDialogTemplate::Make(false);
            manager->alertDialogTemplateWide = AlertDialogTemplate::Make(true);
        });
    }
    void TearDown() override {
        // The engine goes first, because its objects may still use the share sheet and the
        // preferences while they are destroyed. For the same reason the store is detached from
        // PlayerPrefsStore before it is freed.
        test.reset();
        platform::IShareSheet::Use(nullptr);
        AnalyticsManager::ResetState();
        PlayerPrefsStore::UseStore(nullptr);
        prefs.reset();
        SessionFileManager::SetAppFolders(std::nullopt, std::nullopt);
        std::error_code ignored;
        // The overload with an error code doesn't throw when a file can't be removed, so a
        // leftover folder doesn't fail a test that passed.
        fs::remove_all(root, ignored);
    }

    static engine::GameObject& Child(engine::GameObject& parent, const std::string& name) {
        engine::GameObject& object = engine::GameObject::Create(name, &parent);
        // Called for its effect only: the returned transform is dropped, and the object is left
        // with the one that UI layout needs.
        engine::ui::RectTransform::Of(object);
        return object;
    }

    // The screen under the view manager (or on its own), bound to `model`; started on the next frame.
    SessionVideoView& Screen(std::shared_ptr<SessionVideoViewModel> model, bool inManager = true) {
        engine::GameObject& object = engine::GameObject::Create("SessionVideoView", inManager ? screens : nullptr);
        // The object stays inactive while it is put together. Activated earlier, the view could
        // start with null widgets and no model; the last step before the return switches it on,
        // when all fields are set.
        object.SetActive(false);
        object.AddComponent<engine::ui::Canvas>();
        object.AddComponent<engine::ui::CanvasGroup>();
        object.AddComponent<engine::ui::CanvasScaler>();
        auto& view = object.AddComponent<SessionVideoView>();
        view.mediaPlayer = &Child(object, "Player").AddComponent<engine::VideoPlayer>();
        view.videoDisplay = &Child(object, "Display");
        view.playButton = &Child(object, "Play");
        view.pauseButton = &Child(object, "Pause");
        view.tintedForeground = &Child(object, "Overlay");
        engine::GameObject& speed = Child(object, "Speed");
        view.playerSpeedButton = &speed.AddComponent<engine::ui::Button>();
        // The label starts at the normal rate, which is the state the speed test counts its first
        // press from.
        Child(speed, "Label").AddComponent<engine::ui::Text>().SetText("1.0x");
        view.loadingIndicator = &Child(object, "Loading").AddComponent<LoadingIndicator>();
        view.shareVideoButton = &Child(object, "Share").AddComponent<engine::ui::Button>();
        view.downloadButton = &Child(object, "Download").AddComponent<engine::ui::Button>();
        engine::GameObject& bar = Child(object, "Scrubber");
        view.scrubber = &bar.AddComponent<engine::ui::Slider>();
        // The scrubber is given the screen's object, not the view component.
        bar.AddComponent<VideoScrubber>().videoView = &object;
        view.SetModel(std::move(model));
        object.SetActive(true);
        return view;
    }

    // Frames until `done`: the file look-up and purge on the worker pool come back at a frame.
    bool Pump(const std::function<bool()>& done) {
        // The limit counts frames, not time, and is large because frames pass far faster than real
        // ones. The yield gives the worker threads a chance to run. The condition is asked once
        // more after the loop, so success on the very last frame still counts.
        for (int i = 0; i < 1'000'000 && !done(); ++i) {
            test->RunFrames(1);
            std::this_thread::yield();
        }
        return done();
    }

    // Waits for the view's own flag, which is set only after the file has been found and opened; a
    // test that skips this wait sees the loading state.
    bool RunUntilPlaying(SessionVideoView& view) {
        return Pump([&view] { return view.videoIsPlaying; });
    }

    // The 720p video and thumbnail of a session in each folder.
    std::vector<fs::path> SessionFiles(const std::string& localId) {
        // Writes six files, a video and a picture in each of three folders. Their content is plain
        // text, since the deletion tests only ask whether they exist.
        std::vector<fs::path> files;
        for (Location location : {Location::Upload, Location::Cache, Location::Temp}) {
            const fs::path video = SessionFileManager::GetLocalSessionVideoPath(localId, Quality::P720, location);
            const fs::path picture = SessionFileManager::GetLocalSessionVideoThumbnailPath(localId, Quality::P720, location);
            fs::create_directories(video.parent_path());
            std::ofstream(video) << "video";
            std::ofstream(picture) << "picture";
            files.push_back(video);
            files.push_back(picture);
        }
        return files;
    }

    int DeleteEvents() const {
        // Counts over the whole life of the recorder, so a test with several cases has to subtract
        // the count it took before.
        int count = 0;
        for (const auto& event : product->events()) count += event["event"] == "delete_video" ? 1 : 0;
        return count;
    }

    fs::path root;
    std::string clip;
    std::unique_ptr<engine::PreferenceStore> prefs;
    std::shared_ptr<platform::RecordingProductAnalytics> product = std::make_shared<platform::RecordingProductAnalytics>();
    std::shared_ptr<InstantShareSheet> sheet = std::make_shared<InstantShareSheet>();
    // Held by pointer so that SetUp can create the engine after the hooks are in place and
    // TearDown can destroy it before they go.
    std::unique_ptr<engine::testing::TestEngine> test;
    // These three point into the loaded scene, which owns the objects; they dangle once the engine
    // is reset.
    engine::ui::EventSystem* events = nullptr;
    engine::GameObject* screens = nullptr;
    ViewManager* manager = nullptr;
};

// Covers the way from loading to playing: before the file is open neither button shows, and
// afterwards the bar follows the player's frame.
TEST_F(SessionVideoViewTest, PlaysARealMp4AndTheBarFollowsThePlayer) {
    SessionVideoView& view = Screen(SessionVideoViewModel::Create(clip, "s1"));
    test->RunFrames(1);
    EXPECT_FALSE(view.videoDisplay->activeSelf()) << "loading";
    EXPECT_TRUE(view.loadingIndicator->gameObject().activeSelf());
    EXPECT_FALSE(view.playButton->activeSelf());
    EXPECT_FALSE(view.pauseButton->activeSelf());
    ASSERT_TRUE(RunUntilPlaying(view));
    EXPECT_TRUE(view.videoDisplay->activeSelf());
    EXPECT_FALSE(view.loadingIndicator->gameObject().activeSelf());
    EXPECT_TRUE(view.mediaPlayer->isPlaying());
    EXPECT_EQ(view.mediaPlayer->url(), clip);
    EXPECT_EQ(view.mediaPlayer->frameCount(), kClipFrames);
    // Sixty frames are about one second, so the 10 fps clip is near frame 10 and the bar near 10 /
    // 39 = 0.26. The bound of 0.2 needs frame 8, which leaves room for a slow start.
    test->RunFrames(60);
    const float progress = view.scrubber->normalizedValue();
    const float expected = static_cast<float>(view.mediaPlayer->frame()) / static_cast<float>(kClipFrames - 1);
    EXPECT_GT(progress, 0.2f);
    EXPECT_NEAR(progress, expected, 1e-4f);

    // Before the player shows a frame past the first, the bar is left alone.
    view.mediaPlayer->Pause();
    view.mediaPlayer->SetFrame(0);
    view.scrubber->SetNormalizedValue(0.7f);
    test->RunFrames(2);
    EXPECT_FLOAT_EQ(view.scrubber->normalizedValue(), 0.7f);
}

TEST_F(SessionVideoViewTest, WithoutAUrlTheSessionsOwnFileIsPlayed) {
    // The model gets only an id here, so the view has to find this copy itself; it lies in the
    // temporary folder under the name the file manager expects.
    const fs::path file = SessionFileManager::GetLocalSessionVideoPath("abc-1", Quality::P720, Location::Temp);
    fs::create_directories(file.parent_path());
    fs::copy_file(clip, file);
    SessionVideoView& view = Screen(SessionVideoViewModel::Create("abc-1"));
    ASSERT_TRUE(RunUntilPlaying(view));
    EXPECT_EQ(fs::path(view.mediaPlayer->url()), file);
}

TEST_F(SessionVideoViewTest, WithNoVideoAnywhereTheLoadingStaysAndNothingPlays) {
    // A backend that refuses connections: the download fails at once.
    SessionFileManager::Reinitalize("http://127.0.0.1:9");
    SessionVideoView& view = Screen(SessionVideoViewModel::Create("nowhere-1"));
    // This line marks the end of the look-up. Waiting for it, and then for 30 more frames, shows
    // that playback didn't merely start late.
    std::function<bool()> looked = [this] { return test->log().Contains("no video for session nowhere-1"); };
    ASSERT_TRUE(Pump(looked));
    test->RunFrames(30);
    EXPECT_FALSE(view.videoIsPlaying);
    EXPECT_TRUE(view.loadingIndicator->gameObject().activeSelf());
    EXPECT_FALSE(view.videoDisplay->activeSelf());
    EXPECT_TRUE(view.mediaPlayer->url().empty()) << "nothing was opened";
    EXPECT_GE(test->log().Count("Failed to download file: "), 1);
    // The base address belongs to the whole process, so the call without an argument puts the
    // default back for the tests that follow.
    SessionFileManager::Reinitalize();
}

TEST_F(SessionVideoViewTest, AVideoThatCannotBeOpenedKeepsTheLoadingAndIsLogged) {
    const fs::path broken = root / "broken.mp4";
    // The file exists, so the look-up succeeds and the failure comes from opening it, unlike in
    // the test before.
    std::ofstream(broken) << "not a video";
    SessionVideoView& view = Screen(SessionVideoViewModel::Create(broken.string(), "s2"));
    test->RunFrames(60);
    EXPECT_FALSE(view.videoIsPlaying);
    EXPECT_TRUE(view.loadingIndicator->gameObject().activeSelf());
    EXPECT_FALSE(view.videoDisplay->activeSelf());
    EXPECT_GE(test->log().Count(engine::LogLevel::Error, "cannot be opened"), 1);
    // The failure has to be caught and logged by the view, not left behind in a task that nobody
    // awaited.
    EXPECT_EQ(test->unobservedFailures(), 0);
}

TEST_F(SessionVideoViewTest, TheSpeedButtonCyclesThroughFourRates) {
    SessionVideoView& view = Screen(SessionVideoViewModel::Create(clip, "s3"));
    ASSERT_TRUE(RunUntilPlaying(view));
    auto* label = view.playerSpeedButton->gameObject().GetComponentInChildren<engine::ui::Text>(true);
    struct Step {
        float rate;
        const char* text;
    };
    // From 1.0 the cycle goes 1.5, 2.0, 0.5 and back to 1.0. The fifth press repeats the first and
    // so proves that the cycle wraps round.
    const Step steps[] = {{1.5f, "1.5x"}, {2.0f, "2.0x"}, {0.5f, "0.5x"}, {1.0f, "1.0x"}, {1.5f, "1.5x"}};
    for (const Step& s : steps) {
        view.OnPlayerSpeedPressed();
        EXPECT_FLOAT_EQ(view.mediaPlayer->playbackSpeed(), s.rate) << s.text;
        EXPECT_EQ(label->text(), s.text);
    }
}

TEST_F(SessionVideoViewTest, ReleasingTheBarPlaysFromTheReleasedFrame) {
    // Releasing the bar starts playback even when the video was paused before the drag, so both
    // rounds expect the same end state.
    for (bool pausedBefore : {false, true}) {
        SessionVideoView& view = Screen(SessionVideoViewModel::Create(clip, "s4"));
        ASSERT_TRUE(RunUntilPlaying(view)) << pausedBefore;
        if (pausedBefore) {
            view.OnPauseButtonPressed();
            EXPECT_TRUE(view.playButton->activeSelf());
            EXPECT_FALSE(view.mediaPlayer->isPlaying());
        }
        view.ScrubberOnPointerDown();
        EXPECT_FALSE(view.mediaPlayer->isPlaying()) << pausedBefore;
        EXPECT_TRUE(view.videoIsJumping);
        view.scrubber->SetNormalizedValue(0.5f);
        view.ScrubberOnDrag();
        // The position is cut to a whole frame: 0.5 * 39 = 19.5 gives frame 19, and the release at
        // 0.75 * 39 = 29.25 gives frame 29.
        EXPECT_EQ(view.mediaPlayer->frame(), static_cast<int64_t>(0.5f * (kClipFrames - 1))) << pausedBefore;
        // Frame 19 alone would put the bar at 19 / 39 = 0.487. That it still reads 0.5 shows that
        // the player doesn't write to it during a drag.
        test->RunFrames(5);
        EXPECT_FLOAT_EQ(view.scrubber->normalizedValue(), 0.5f) << "the bar follows the finger while jumping";
        view.scrubber->SetNormalizedValue(0.75f);
        view.ScrubberOnPointerUp();
        EXPECT_TRUE(view.mediaPlayer->isPlaying()) << pausedBefore;
        EXPECT_TRUE(view.pauseButton->activeSelf()) << pausedBefore;
        EXPECT_EQ(view.mediaPlayer->frame(), static_cast<int64_t>(0.75f * (kClipFrames - 1))) << pausedBefore;
        // Ten frames are about 167 ms and twenty about 333 ms, so the two checks lie on either
        // side of the 250 ms for which the jump lasts after the release.
        test->RunFrames(10);
        EXPECT_TRUE(view.videoIsJumping) << "still within 250 ms";
        test->RunFrames(10);
        EXPECT_FALSE(view.videoIsJumping);
        // The next round builds a new screen, so this one is destroyed and given a frame to go.
        engine::Destroy(&view.gameObject());
        test->RunFrames(1);
    }
}

TEST_F(SessionVideoViewTest, TheOverlayShowsOnATapAndHidesItselfAfterPlayStarts) {
    SessionVideoView& view = Screen(SessionVideoViewModel::Create(clip, "s5"));
    ASSERT_TRUE(RunUntilPlaying(view));
    view.OnVideoBackgroundPressed();
    EXPECT_TRUE(view.tintedForeground->activeSelf());
    EXPECT_TRUE(view.pauseButton->activeSelf()) << "playing: the pause button";
    view.OnVideoBackgroundPressed();
    // Hiding takes effect on a frame, unlike showing, which the checks above see at once.
    test->RunFrames(1);
    EXPECT_FALSE(view.tintedForeground->activeSelf()) << "a second tap hides it";
    view.OnPauseButtonPressed();
    // The tap while paused brings the overlay with the play button; pressing that starts the
    // countdown measured below.
    view.OnVideoBackgroundPressed();
    EXPECT_TRUE(view.playButton->activeSelf());
    view.OnPlayButtonPressed();
    test->RunFrames(140);  // 2.33 s
    EXPECT_TRUE(view.tintedForeground->activeSelf());
    // This makes 155 frames, about 2.58 s, just past the delay; the check before it was at 2.33 s,
    // just short of it.
    test->RunFrames(15);
    EXPECT_FALSE(view.tintedForeground->activeSelf()) << "hidden 2.5 s after play";
}

TEST_F(SessionVideoViewTest, SharingResumesOnlyWhatWasPlaying) {
    const fs::path file = SessionFileManager::GetLocalSessionVideoPath("s6", Quality::P720, Location::Temp);
    fs::create_directories(file.parent_path());
    fs::copy_file(clip, file);
    for (bool playing : {true, false}) {
        // The model plays the clip by its path but carries the id `s6`. The shared file must be
        // the session's own one, so the two paths are kept different.
        auto model = SessionVideoViewModel::Create(clip, "s6");
        int taps = 0;
        model->onTapShareVideo.Subscribe([&taps](const EmptyMessage&) { ++taps; });
        SessionVideoView& view = Screen(model);
        ASSERT_TRUE(RunUntilPlaying(view));
        if (!playing) view.PauseVideo();
        bool done = false;
        // The coroutine reaches its captures through the lambda object, so the lambda is a named
        // local that lives until the task is done; called as a temporary, it would leave them
        // dangling.
        auto body = [&]() -> engine::Task<> {
            co_await view.ShareAsync();
            done = true;
        };
        auto task = body();
        ASSERT_TRUE(Pump([&done] { return done; })) << playing;
        EXPECT_EQ(taps, 1);
        // Both rounds use the same sheet, so the list grows from one request to two.
        ASSERT_EQ(sheet->requests.size(), playing ? 1u : 2u);
        EXPECT_EQ(fs::path(sheet->requests.back()).filename(), file.filename()) << "the session's own video";
        EXPECT_EQ(view.mediaPlayer->isPlaying(), playing) << playing;
        engine::Destroy(&view.gameObject());
        test->RunFrames(1);
    }
}

// The backend's answers to the session query, and what the deletion logs for each.
TEST_F(SessionVideoViewTest, ADeletionPurgesTheLocalFilesWhateverTheBackendAnswers) {
    using Connection = Codegen::GetGameSessionByLocalId_GameSessions_GameSessionConnection;
    using Edge = Codegen::GetGameSessionByLocalId_GameSessions_Edges_GameSessionEdge;
    using Node = Codegen::GetGameSessionByLocalId_GameSessions_Edges_Node_GameSession;
    using Edges = std::vector<std::shared_ptr<const Codegen::IGetGameSessionByLocalId_GameSessions_Edges>>;
    // Wraps a connection, which may be null, in a reply without errors, so each case states only
    // the level at which its data ends.
    const auto reply = [](std::shared_ptr<const Codegen::IGetGameSessionByLocalId_GameSessions> sessions) {
        QueryResult result;
        result.Data = std::make_shared<Codegen::GetGameSessionByLocalIdResult>(std::move(sessions));
        return result;
    };
    // The two ids matter here: `d1` is the local id the query asks for and `obj42` the one the
    // remote deletion must be given.
    const auto node = std::make_shared<Node>("obj42", "d1", nullptr, "QuickDemo", std::nullopt, std::nullopt, 5.0,
                                             std::nullopt, std::nullopt, true, std::nullopt, std::nullopt, std::nullopt,
                                             std::nullopt, std::nullopt);
    struct Case {
        const char* name;
        std::function<QueryResult()> answer;  // throws for a transport failure
        const char* logged;                   // nullptr: nothing logged
        bool deletesRemote;
        bool withGame;
    };
    // A null at the connection, the edge list or the node counts as a missing session and gives
    // the null message. An empty edge list takes the error path instead, as do GraphQL errors and
    // a thrown exception, whose text follows the session id in the log.
    const Case cases[] = {
        {"no data", [] { return QueryResult{}; }, "Session Info for d1 is null.", false, true},
        {"no connection", [&] { return reply(nullptr); }, "Session Info for d1 is null.", false, false},
        {"no edge list", [&] { return reply(std::make_shared<Connection>(nullptr)); }, "Session Info for d1 is null.", false, true},
        {"an empty edge list", [&] { return reply(std::make_shared<Connection>(std::make_shared<Edges>())); },
         "Error in calling DeleteRemoteVideoAsync for session d1. ", false, true},
        {"an edge without a node",
         [&] { return reply(std::make_shared<Connection>(std::make_shared<Edges>(Edges{std::make_shared<Edge>(nullptr)}))); },
         "Session Info for d1 is null.", false, true},
        {"a GraphQL error",
         [] {
             QueryResult result;
             platform::graphql::ClientError error;
             error.Message = "Permission denied";
             result.Errors = platform::graphql::ClientErrors{error};
             return result;
         },
         "Error in calling DeleteRemoteVideoAsync for session d1. Permission denied", false, true},
        {"a failed request", []() -> QueryResult { throw std::runtime_error("connection refused"); },
         "Error in calling DeleteRemoteVideoAsync for session d1. connection refused", false, true},
        {"the session found",
         [&] { return reply(std::make_shared<Connection>(std::make_shared<Edges>(Edges{std::make_shared<Edge>(node)}))); },
         nullptr, true, false},
    };
    for (const Case& c : cases) {
        test->log().Clear();
        // The case before deleted all six files, so they are written again for this one.
        const std::vector<fs::path> files = SessionFiles("d1");
        std::optional<ActivityBase> game;
        if (c.withGame) {
            game.emplace();
            game->id = GameId::QuickDemo;
        }
        auto model = SessionVideoViewModel::Create(clip, "d1", game, false);
        std::function<QueryResult()> answer = c.answer;
        // Replaces the gateway's query, so no backend is needed. Calling `answer` inside the
        // coroutine means that a throw fails the task, as a broken connection would, rather than
        // escaping to whoever started the query.
        model->querySessionByLocalId = [answer](std::string) -> engine::Task<QueryResult> { co_return answer(); };
        std::vector<std::string> deleted;
        model->deleteSessionVideo = [&deleted](std::string id) { deleted.push_back(id); };
        const int eventsBefore = DeleteEvents();
        model->onConfirmDeleteVideo.Publish(EmptyMessage{});
        // Checked before any frame runs: the event must be sent within the publish, not after the
        // query. Case one has a game and adds one event, case two has none and adds nothing.
        EXPECT_EQ(DeleteEvents() - eventsBefore, c.withGame ? 1 : 0) << c.name << ": analytics at once, only with a game";
        ASSERT_TRUE(model->videoDeleteTask.has_value()) << c.name;
        bool done = false;
        auto body = [&]() -> engine::Task<> {
            co_await *model->videoDeleteTask;
            done = true;
        };
        auto wait = body();
        // The files are removed on the worker pool, so frames have to run until the task has
        // finished before the disk is looked at.
        ASSERT_TRUE(Pump([&done] { return done; })) << c.name;
        for (const fs::path& file : files) EXPECT_FALSE(fs::exists(file)) << c.name << ": " << file;
        if (c.logged) {
            EXPECT_EQ(test->log().Count(engine::LogLevel::Error, c.logged), 1) << c.name;
        } else {
            EXPECT_EQ(test->log().Messages(engine::LogLevel::Error).size(), 0u) << c.name;
        }
        // The expected id comes from the node, so passing on the local `d1` would fail here; in
        // the other cases no id may reach the hook.
        EXPECT_EQ(deleted, c.deletesRemote ? std::vector<std::string>{"obj42"} : std::vector<std::string>{}) << c.name;
    }
}

TEST_F(SessionVideoViewTest, TheDeleteDialogConfirmsBeforeAnythingIsDeleted) {
    auto model = SessionVideoViewModel::Create(clip, "d2");
    int confirmed = 0;
    model->onConfirmDeleteVideo.Subscribe([&confirmed](const EmptyMessage&) { ++confirmed; });
    // Confirming starts a real deletion. This reply has no data, so it stops at the missing
    // session and needs no backend.
    model->querySessionByLocalId = [](std::string) -> engine::Task<QueryResult> { co_return QueryResult{}; };
    model->deleteSessionVideo = [](std::string) {};
    SessionVideoView& view = Screen(model);
    ASSERT_TRUE(RunUntilPlaying(view));
    struct Case {
        const char* name;
        bool tapDelete;
        int confirmations;
    };
    // Both cases share one view and one counter, so the order counts: cancelling must leave it at
    // 0 before the deletion brings it to 1.
    const Case cases[] = {{"cancel", false, 0}, {"delete", true, 1}};
    for (const Case& c : cases) {
        view.OnDeletePressed();
        AlertDialogView* dialog = nullptr;
        // The dialog appears some frames after the press. The condition searches again on each
        // call and leaves what it found in `dialog` for the checks below.
        std::function<bool()> open = [&dialog] {
            dialog = engine::FindObjectOfType<AlertDialogView>();
            return dialog != nullptr;
        };
        ASSERT_TRUE(test->RunUntil(open, 60)) << c.name;
        EXPECT_EQ(dialog->model()->title.Value(), std::optional<std::string>("Are you sure you want to delete this video?"));
        EXPECT_EQ(dialog->model()->rightButtonText.Value(), std::optional<std::string>("Delete"));
        test->RunFrames(30);  // opened
        if (c.tapDelete) {
            dialog->model()->onTapRightButton.Publish(EmptyMessage{});
        } else {
            dialog->model()->onTapLeftButton.Publish(EmptyMessage{});
        }
        std::function<bool()> closed = [] { return engine::FindObjectOfType<AlertDialogView>() == nullptr; };
        // The dialog has to be gone before the next round, or the search there would find this one
        // and take it for new.
        ASSERT_TRUE(test->RunUntil(closed, 60)) << c.name;
        EXPECT_EQ(confirmed, c.confirmations) << c.name;
    }
}

TEST_F(SessionVideoViewTest, OutsideAScreenStackTheDeleteDialogIsAnError) {
    // The `false` puts the screen at the root of the scene instead of under the view manager, so
    // there is nothing to show a dialog in.
    SessionVideoView& view = Screen(SessionVideoViewModel::Create(clip, "d3"), false);
    test->RunFrames(1);
    view.OnDeletePressed();
    EXPECT_EQ(test->log().Count(engine::LogLevel::Error, "the delete dialog needs the view to sit in a view manager"), 1);
}

TEST_F(SessionVideoViewTest, TheShareButtonsFollowTheModel) {
    auto model = SessionVideoViewModel::Create(clip, "s7");
    // Whether sharing is allowed depends on the platform, so the default is compared with that
    // answer and not with a fixed value.
    EXPECT_EQ(model->showShareVideoButton.Value(), VideoShareUtils::IsShareVideoAllowed());
    SessionVideoView& view = Screen(model);
    // No frame runs in this test: the view has to follow a changed value at once. Each button is
    // set against the other, so bindings that were swapped would show.
    model->showShareVideoButton.SetValue(false);
    model->showDownloadButton.SetValue(true);
    EXPECT_FALSE(view.shareVideoButton->gameObject().activeSelf());
    EXPECT_TRUE(view.downloadButton->gameObject().activeSelf());
    model->showShareVideoButton.SetValue(true);
    EXPECT_TRUE(view.shareVideoButton->gameObject().activeSelf());
    int closes = 0;
    model->onTapClose.Subscribe([&closes](const EmptyMessage&) { ++closes; });
    view.OnClosePressed();
    EXPECT_EQ(closes, 1);
}

// Answers every save at once, as scripted; keeps where each went.
class ScriptedGallery : public platform::IGalleryService {
public:
    // Decides how the next save ends; the test switches it between its rounds.
    bool succeed = true;
    std::vector<std::string> saves;
    Permission SaveVideoToGallery(const std::string& filePath, const std::string& album, const std::string& fileName,
                                  SaveCompletion completion) override {
        // Recorded before the outcome is reported, so a failed save is in the list too.
        saves.push_back(album + "/" + fileName);
        // A path is handed over only on success; a failure comes without one.
        completion(succeed, succeed ? std::optional<std::string>(filePath) : std::nullopt);
        return Permission::Granted;
    }
    // Reports 2^30 bytes, 1 GiB, far more than the small clip needs, so lack of space can't be
    // what stops a save.
    std::optional<int64_t> AvailableBytes() override { return int64_t{1} << 30; }
};

// The download button: it pauses what plays, tells the model, saves the session's own video into
// the album; only a saved video brings the downloaded dialog; either way the button comes back
// and the video plays on.
TEST_F(SessionVideoViewTest, DownloadSavesTheSessionVideoIntoTheGalleryAndPlaysOn) {
    const fs::path file = SessionFileManager::GetLocalSessionVideoPath("s8", Quality::P720, Location::Temp);
    fs::create_directories(file.parent_path());
    fs::copy_file(clip, file);
    auto gallery = std::make_shared<ScriptedGallery>();
    platform::IGalleryService::Use(gallery);
    for (bool succeed : {true, false}) {
        SCOPED_TRACE(succeed ? "saved" : "save failed");
        gallery->succeed = succeed;
        // As in the sharing test, the clip is what plays while the session's own file is what must
        // be saved.
        auto model = SessionVideoViewModel::Create(clip, "s8");
        int taps = 0;
        model->onTapDownloadVideo.Subscribe([&taps](const EmptyMessage&) { ++taps; });
        SessionVideoView& view = Screen(model);
        ASSERT_TRUE(RunUntilPlaying(view));
        view.OnDownloadButtonPressed();
        EXPECT_EQ(taps, 1);
        EXPECT_FALSE(view.downloadButton->IsInteractable()) << "no second save while one runs";
        EXPECT_FALSE(view.mediaPlayer->isPlaying()) << "paused for the save";
        // The button becomes usable again only when the save is over, for success and failure
        // alike, so it marks the end in both rounds.
        ASSERT_TRUE(Pump([&view] { return view.downloadButton->IsInteractable(); }));
        ASSERT_FALSE(gallery->saves.empty());
        EXPECT_EQ(gallery->saves.back(), std::string(VideoShareUtils::kGalleryAlbum) + "/" + file.filename().string());
        // Searched without running another frame, so the dialog must already be there when the
        // button comes back. After a failed save there must be none, which also shows that the
        // first round's dialog is gone.
        AlertDialogView* dialog = engine::FindObjectOfType<AlertDialogView>();
        EXPECT_EQ(dialog != nullptr, succeed);
        if (dialog) {
            EXPECT_EQ(dialog->model()->title.Value(), std::optional<std::string>("Video downloaded"));
            test->RunFrames(30);  // opened
            dialog->model()->onTapLeftButton.Publish(EmptyMessage{});
            std::function<bool()> closed = [] { return engine::FindObjectOfType<AlertDialogView>() == nullptr; };
            EXPECT_TRUE(test->RunUntil(closed, 60)) << "Confirm closes it";
        }
        EXPECT_TRUE(view.mediaPlayer->isPlaying()) << "what played plays again";
        engine::Destroy(&view.gameObject());
        test->RunFrames(1);
    }
    // One save for each round: the failed one was tried once and not repeated.
    EXPECT_EQ(gallery->saves.size(), 2u);
    // The gallery is a process-wide hook that TearDown doesn't reset, so the test removes it
    // itself.
    platform::IGalleryService::Use(nullptr);
}

}  // namespace
}  // namespace Fizzmoor::Common::testing
