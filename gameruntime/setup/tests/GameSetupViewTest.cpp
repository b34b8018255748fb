/*
 * Drives the setup screen through a test engine and checks what a player would see and what the
 * bound model ends up holding. The fixture builds the screen from its two-player template, lets it
 * live for one frame and hides its close button; a test then binds a model, advances time in steps
 * of 0.25 s and compares visible parts, texts, stages and log lines. Model and view act on each
 * other in both directions, so tests change the stage or the published data on the model and look
 * at the view, or press back or close on the view and look at the model. Tests that need another
 * scene load it themselves, which replaces the shared `detection` and `view` pointers, so a model
 * has to be bound after the load.
 */
#include "gameruntime/setup/GameSetupView.h"

#include "bodytracking/detection/CvDetectionManager.h"
#include "bodytracking/detection/DetectionInputSetup.h"
#include "engine/core/GameObject.h"
#include "engine/localization/LocalizationSystem.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "foundation/analytics/AnalyticsManager.h"
#include "foundation/config/GlobalConfig.h"
#include "foundation/localisation/LocalizationExtensions.h"
#include "foundation/localisation/LocalizedStringComponent.h"
#include "foundation/localisation/LocalizedStringKey.h"
#include "foundation/storage/PlayerPrefsStore.h"
#include "gameruntime/setup/GameSetupViewContainer.h"
#include "media/testing/RecordingSceneRecordingManager.h"
#include "platform/analytics/RecordingAttribution.h"
#include "platform/analytics/RecordingEngagement.h"
#include "platform/analytics/RecordingProductAnalytics.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace Fizzmoor::Common {
namespace {

using Stage = GameSetupViewModel::SetupStage;

// The default two-player setup screen, bound to models of a game whose short rule is known, on
// a clock of quarter-second frames.
class GameSetupViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // This exact text is what the rule stage must put on the text label, so it has to be set
        // before a model reaches that stage.
        activity->shortRule = "Smash your ice!";
        engine.LoadScene([this](engine::Scene& scene) {
            detection = &scene.CreateGameObject("CvDetectionManager").AddComponent<Lumo::CvDetectionManager>();
            // The manager only has to exist for the models to point at; tests that need a started
            // one go through LoadWithInput.
            detection->gameObject().SetActive(false);
            engine::GameObject& object = scene.CreateGameObject("GameSetupView");
            GameSetupView::DefaultTemplate(2).build(object);
            view = object.GetComponent<GameSetupView>();
        });
        engine.RunFrames(1, 0.25);
        // Hides the close button so that "close" stays out of the strings Shown() returns, and the
        // tests can compare the whole string.
        view->UpdateCloseButtonVisibility(false);
    }

    // Binds a fresh model to the current view. With false it begins at Calibrating; with true both
    // test stages are skipped and it is already at DisplayRule when this returns. Calling it again
    // on the same view replaces the earlier model, while the caller's pointer keeps that one alive
    // for checking.
    std::shared_ptr<GameSetupViewModel> Bind(bool skipBoth) {
        GameSetupViewModel::Config config;
        config.skipCalibratingStage = skipBoth;
        config.skipStablizingStage = skipBoth;
        auto model = std::make_shared<GameSetupViewModel>(config, activity, detection);
        view->SetupBindings(model);
        return model;
    }

    // Which parts of the screen are shown: boxes, tips and their band, text, close button, backdrop.
    std::string Shown() const {
        std::string out;
        // A part that is null counts as hidden. Names are joined by single spaces in the fixed
        // order of the calls below, so boxes, tips, band and backdrop give "boxes tips band
        // backdrop" and a screen with nothing shown gives "".
        auto flag = [&](const char* name, engine::GameObject* object) {
            if (object && object->activeSelf()) out += std::string(out.empty() ? "" : " ") + name;
        };
        flag("boxes", view->boxContainer.get());
        flag("tips", view->tipsLabel ? &view->tipsLabel->gameObject() : nullptr);
        flag("band", view->tipsBackdrop.get());
        flag("text", view->textLabel ? &view->textLabel->gameObject() : nullptr);
        flag("close", view->closeButton.get());
        flag("backdrop", view->blackBackground.get());
        return out;
    }

    std::string Text() const { return view->textLabel->text(); }

    // The screen again, over a started detection manager reading `input`.
    void LoadWithInput(const Lumo::DetectionInputOptions& input) {
        // Loading sets `detection` and `view` anew, so pointers taken from the scene before must
        // not be used after this call.
        engine.LoadScene([this, &input](engine::Scene& scene) {
            detection = &Lumo::AddDetectionManager(scene.CreateGameObject("CvDetectionManager"), input);
            engine::GameObject& object = scene.CreateGameObject("GameSetupView");
            GameSetupView::DefaultTemplate(2).build(object);
            view = object.GetComponent<GameSetupView>();
        });
        engine.RunFrames(1, 0.25);
        view->UpdateCloseButtonVisibility(false);
    }

    // Counts the model's close requests; the model is kept until the counting ends.
    int* CountCloses(const std::shared_ptr<GameSetupViewModel>& model) {
        // The counter is shared between the subscription's callback and `closeCounts`, so the raw
        // pointer handed back stays valid until the fixture is destroyed.
        auto count = std::make_shared<int>(0);
        closeCounts.push_back(count);
        keptModels.push_back(model);
        closeSubscriptions.push_back(model->onTapCloseButton.Subscribe([count](const std::monostate&) { ++*count; }));
        return count.get();
    }

    // The hint the tips label formats into its text; empty without one.
    std::string ShownHint() const {
        auto* localized = view->tipsLabel->gameObject().GetComponent<LocalizedStringComponent>();
        if (!localized || localized->stringArguments().size() != 1) return "";
        const auto* text = std::get_if<std::string>(&localized->stringArguments()[0].value());
        return text ? *text : "";
    }

    // The app's tables, read before the screen is made as when the game runs, and installed while
    // the screen lives (before the engine, so that it goes after it).
    struct AppLocalization {
        AppLocalization() {
            // Without the variable the tables are looked up under the working directory, in
            // "./assets/localization".
            const char* source = std::getenv("JH_SOURCE_DIR");
            system = std::make_unique<engine::LocalizationSystem>(std::filesystem::path(source ? source : ".") / "assets" /
                                                                  "localization");
            system->Initialize();
            LocalizationExtensions::UseSystem(system.get());
        }
        // The destructor body runs before the members are destroyed, so the global pointer is
        // cleared while the system it names still exists.
        ~AppLocalization() { LocalizationExtensions::UseSystem(nullptr); }
        std::unique_ptr<engine::LocalizationSystem> system;
    };

    // Members are destroyed in reverse order, so the subscriptions end first, then the models they
    // listen to, then the counters their callbacks write. Keep these three in this order.
    std::vector<std::shared_ptr<int>> closeCounts;
    std::vector<std::shared_ptr<GameSetupViewModel>> keptModels;
    std::vector<engine::Subscription> closeSubscriptions;

    AppLocalization localization;
    engine::testing::TestEngine engine;
    std::shared_ptr<ActivityBase> activity = std::make_shared<ActivityBase>();
    Lumo::CvDetectionManager* detection = nullptr;
    GameSetupView* view = nullptr;
};

TEST_F(GameSetupViewTest, CalibrationShowsTheBoxesTipsAndBackdrop) {
    auto model = Bind(false);
    ASSERT_EQ(model->setupStage.Value(), Stage::Calibrating);
    EXPECT_EQ(Shown(), "boxes tips band backdrop") << "the close button stays hidden";
    // Binding also fills in the model: it ends up with two boxes, matching the two-player
    // template, and with a pointer to the view's own container rectangle, not to a copy.
    EXPECT_EQ(model->boxes.size(), 2u);
    EXPECT_EQ(model->containerRect, view->containerRect.get());
    EXPECT_EQ(view->bodyRects.size(), 2u);
    EXPECT_FALSE(view->OnBackPressed()) << "the back key does not close the setup while it can go on";
}

// With both tests skipped the model is showing its rule when bound; then 3, 2, 1, the start word,
// one second each, and Completed.
TEST_F(GameSetupViewTest, TheRuleThenACountdownOfFourEndsInCompleted) {
    auto model = Bind(true);
    ASSERT_EQ(model->setupStage.Value(), Stage::DisplayRule);
    EXPECT_EQ(Shown(), "text backdrop") << "boxes and tips hidden from the start";
    EXPECT_EQ(Text(), "Smash your ice!");
    EXPECT_FLOAT_EQ(view->textLabel->fontSize(), GameSetupView::kRuleFontSize);

    engine.RunFrames(12, 0.25);  // the rule's 3 s
    ASSERT_EQ(model->setupStage.Value(), Stage::Countdown);
    EXPECT_FLOAT_EQ(view->textLabel->fontSize(), GameSetupView::kCountdownFontSize);
    std::vector<std::string> shown;
    // Each pass reads the label at the start of a second and then runs 4 frames of 0.25 s. The
    // four readings therefore fall at 0, 1, 2 and 3 s, and Completed may appear only after the
    // last pass, at 4 s.
    for (int second = 0; second < 4; ++second) {
        shown.push_back(Text());
        EXPECT_NE(model->setupStage.Value(), Stage::Completed) << second;
        engine.RunFrames(4, 0.25);
    }
    // Taken from the tables, so the expectation follows the wording of the loaded language.
    const std::string go = LocalizedStringKey::MINIGAME_START_GO.GetLocalizedString();
    EXPECT_EQ(shown, (std::vector<std::string>{"3", "2", "1", go}));
    EXPECT_EQ(model->setupStage.Value(), Stage::Completed);
}

TEST_F(GameSetupViewTest, ACountdownOfZeroCompletesOneFrameLaterWithoutADigit) {
    // Set before the countdown begins, so that the countdown entered below runs with it.
    view->countdownDuration = 0.0f;
    auto model = Bind(true);
    // Setting the stage by hand passes over the 3 s of the rule. The assignment itself must leave
    // the stage at Countdown; completion comes with the next frame, so code that sets the stage
    // does not see it jump to Completed within the same call.
    model->setupStage = Stage::Countdown;
    EXPECT_EQ(model->setupStage.Value(), Stage::Countdown);
    EXPECT_EQ(Text(), "");
    engine.RunFrames(1, 0.25);
    EXPECT_EQ(model->setupStage.Value(), Stage::Completed);
    EXPECT_EQ(Text(), "");
}

// The view has to notice a change of the manager's flag while calibrating, in both directions and
// within one frame. Only the wording of the tips changes; the set of visible parts stays as it
// was.
TEST_F(GameSetupViewTest, TipsSayWhenThereIsNoPoseModelToTrackThePlayers) {
    auto model = Bind(false);
    engine.RunFrames(1, 0.25);
    const std::string tip = LocalizedStringKey::MINIGAME_SETUP_TIP.GetLocalizedString();
    const std::string noModel = LocalizedStringKey::MINIGAME_SETUP_NO_POSE_MODEL.GetLocalizedString();
    // If both keys gave the same text, the checks below would pass even when the label never
    // changed.
    ASSERT_NE(tip, noModel);
    EXPECT_EQ(view->tipsLabel->text(), tip);
    detection->poseModelUnusable = true;
    engine.RunFrames(1, 0.25);
    EXPECT_EQ(view->tipsLabel->text(), noModel);
    EXPECT_EQ(Shown(), "boxes tips band backdrop");
    detection->poseModelUnusable = false;  // a model came back (another model chosen)
    engine.RunFrames(1, 0.25);
    EXPECT_EQ(view->tipsLabel->text(), tip);
}

// A pose file that is missing and a "video" that is not one: the tips say the input cannot be
// played, and the back key leaves through the close path.
TEST_F(GameSetupViewTest, AnInputThatCannotBePlayedIsNamedAndTheBackKeyLeaves) {
    // The process id in the name keeps test runs going on at the same time from writing or
    // removing each other's file.
    const std::filesystem::path notAVideo =
        std::filesystem::temp_directory_path() / ("jh_setup_not_a_video_" + std::to_string(::getpid()) + ".mp4");
    // The temporary stream is destroyed at the end of this statement, which closes the file, so
    // its content is written before a scene opens it.
    std::ofstream(notAVideo) << "this is not a video";
    struct Case {
        const char* name;
        Lumo::DetectionInputOptions input;
    };
    Case cases[2];
    cases[0].name = "missing pose recording";
    cases[0].input.posesFile = "assets/poses/no-such-recording.json";
    cases[1].name = "a text file as the video";
    cases[1].input.videoFile = notAVideo.string();
    // Each round loads a new scene and binds a new model with its own counter, which is why one
    // close is expected per round and not a running total.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadWithInput(c.input);
        auto model = Bind(false);
        int* closes = CountCloses(model);
        engine.RunFrames(2, 0.25);
        // Separates an input that was tried and failed from a manager that never started.
        ASSERT_TRUE(detection->isStarted());
        EXPECT_TRUE(detection->InputUnplayable());
        EXPECT_EQ(view->setupProblem(), GameSetupView::SetupProblem::InputUnplayable);
        EXPECT_EQ(view->tipsLabel->text(), LocalizedStringKey::MINIGAME_SETUP_INPUT_UNPLAYABLE.GetLocalizedString());
        EXPECT_EQ(Shown(), "boxes tips band backdrop");
        EXPECT_TRUE(view->OnBackPressed());
        // The close is counted after one more frame, so the check does not demand that it happens
        // inside OnBackPressed.
        engine.RunFrames(1, 0.25);
        EXPECT_EQ(*closes, 1) << "the back key took the close path";
    }
    std::filesystem::remove(notAVideo);
    EXPECT_TRUE(engine.log().Contains("the body-tracking input cannot be played"));
}

// Players seen but never whole in their boxes: after 8 s of calibrating the tips ask them to step
// back, naming the part the placement check misses; once they are in, the usual tip returns and the
// back key no longer closes the screen.
TEST_F(GameSetupViewTest, PlayersNeverWholeInTheirBoxesAreAskedToStepBack) {
    auto model = Bind(false);
    int* closes = CountCloses(model);
    const std::string tip = LocalizedStringKey::MINIGAME_SETUP_TIP.GetLocalizedString();
    // The test writes the key itself in place of a placement check; a key that is not empty means
    // some body part is still missing.
    model->placementHintKey = "view_costume_setup_body_hint_left_leg";
    // 28 frames of 0.25 s are 7 s, still below the 8 s limit, so the usual tip must stand and the
    // back key must be refused. The 5 frames further down bring the total to 33 frames, or 8.25 s,
    // just past it.
    engine.RunFrames(28, 0.25);  // 7 s
    EXPECT_EQ(view->tipsLabel->text(), tip);
    EXPECT_FALSE(view->OnBackPressed());
    engine.RunFrames(5, 0.25);
    EXPECT_EQ(view->setupProblem(), GameSetupView::SetupProblem::StepBack);
    // The hint is two table entries joined: a common prefix, then the text for the missing part.
    // The finished sentence takes the joined string as its one argument.
    const std::string leftLeg = LocalizationExtensions::GetTableString("view_costume_setup_body_hint_prefix", LocalizationTableName::Main, {}) +
                                LocalizationExtensions::GetTableString("view_costume_setup_body_hint_left_leg", LocalizationTableName::Main, {});
    EXPECT_EQ(view->tipsLabel->text(), LocalizedStringKey::MINIGAME_SETUP_STEP_BACK.GetLocalizedString(leftLeg));
    EXPECT_EQ(ShownHint(), leftLeg);

    // Changing the part does not start the 8 s again; the new hint has to be there after a single
    // frame.
    model->placementHintKey = "view_costume_setup_body_hint_head";
    engine.RunFrames(1, 0.25);
    const std::string head = LocalizationExtensions::GetTableString("view_costume_setup_body_hint_prefix", LocalizationTableName::Main, {}) +
                             LocalizationExtensions::GetTableString("view_costume_setup_body_hint_head", LocalizationTableName::Main, {});
    EXPECT_EQ(ShownHint(), head) << "the hint follows the placement check";
    EXPECT_TRUE(view->OnBackPressed());
    engine.RunFrames(1, 0.25);
    EXPECT_EQ(*closes, 1);

    // An empty key means that nothing is missing, which ends the problem on the next frame however
    // long it had lasted.
    model->placementHintKey.clear();
    engine.RunFrames(1, 0.25);
    EXPECT_EQ(view->setupProblem(), GameSetupView::SetupProblem::None);
    EXPECT_EQ(view->tipsLabel->text(), tip);
    EXPECT_FALSE(view->OnBackPressed());
    // The refused back press just above must not have published a close, so the count stays at 1.
    EXPECT_EQ(*closes, 1);
}

TEST_F(GameSetupViewTest, HintRectanglesFollowEachPlayersBody) {
    auto model = Bind(false);
    // The values are the player's index, the position, the size and whether the player is in the
    // box. Position y grows downwards from the container's top while the anchored position grows
    // upwards, so 500 becomes -500; x and the size are taken over unchanged.
    model->bodyInfo.Publish({0, {300.0f, 500.0f}, {200.0f, 600.0f}, true});
    model->bodyInfo.Publish({1, {1400.0f, 520.0f}, {180.0f, 580.0f}, false});
    model->bodyInfo.Publish({2, {10.0f, 10.0f}, {10.0f, 10.0f}, true});  // beyond the rectangles: ignored
    // Index 2 with two rectangles must neither add a third nor disturb the others.
    ASSERT_EQ(view->bodyRects.size(), 2u);
    auto& first = engine::ui::RectTransform::Of(view->bodyRects[0]->gameObject());
    EXPECT_EQ(first.sizeDelta(), glm::vec2(200.0f, 600.0f));
    EXPECT_EQ(first.anchoredPosition(), glm::vec2(300.0f, -500.0f)) << "from the container's top-left corner";
    EXPECT_EQ(view->bodyRects[0]->color(), glm::vec4(1.0f)) << "white when in the box";
    EXPECT_EQ(view->bodyRects[1]->color(), glm::vec4(1.0f, 0.0f, 0.0f, 1.0f)) << "red otherwise";
    EXPECT_FLOAT_EQ(view->bodyRects[0]->borderWidth(), 6.0f);
    EXPECT_FLOAT_EQ(view->bodyRects[0]->radius(), 12.0f);
}

// Leaving for a custom step and coming back restores boxes, tips, band and backdrop, but not the
// body rectangles. Shown() does not report those, so they are checked one by one.
TEST_F(GameSetupViewTest, ACustomStepHidesTheHintRectanglesForGood) {
    auto model = Bind(false);
    model->setupStage = Stage::CustomMainSetupPostStep;
    EXPECT_EQ(Shown(), "");
    model->setupStage = Stage::Calibrating;
    EXPECT_EQ(Shown(), "boxes tips band backdrop");
    for (const auto& rect : view->bodyRects) EXPECT_FALSE(rect->gameObject().activeSelf());
}

TEST_F(GameSetupViewTest, StabilisingFillsEveryBoxsPassIndicator) {
    auto model = Bind(false);
    model->setupStage = Stage::Stablizing;
    // One frame is enough for the fill to have begun, so each indicator must lie strictly between
    // 0 and 1.
    engine.RunFrames(1, 0.25);
    for (const auto& box : view->boxes) {
        EXPECT_GT(box->successIndicator->fillAmount(), 0.0f);
        EXPECT_LT(box->successIndicator->fillAmount(), 1.0f) << "the last fill is below 1";
    }
}

// Bad input: a model replaced during its countdown does not complete, and says so.
TEST_F(GameSetupViewTest, AModelThatGoesAwayDuringItsCountdownIsNotCompleted) {
    // `first` stays alive through this pointer, so going away here means that the view was bound
    // to another model, not that the model was destroyed; that is what allows its stage to be read
    // afterwards.
    auto first = Bind(true);
    first->setupStage = Stage::Countdown;
    // 4 frames take the countdown 1 s in, out of the 4 s it lasts.
    engine.RunFrames(4, 0.25);
    auto second = Bind(false);
    // Another 4 s is more than the 3 s that were left, so a countdown still running for the old
    // model would have completed by now.
    engine.RunFrames(16, 0.25);
    EXPECT_EQ(first->setupStage.Value(), Stage::Countdown);
    EXPECT_EQ(second->setupStage.Value(), Stage::Calibrating) << "the old countdown never touches the new model";
    EXPECT_TRUE(engine.log().Contains("the setup model went away during the countdown"));
    // Binding to null is accepted and leaves a log line.
    view->SetupBindings(nullptr);
    EXPECT_TRUE(engine.log().Contains("bound to no model"));
}

TEST_F(GameSetupViewTest, ScalerMatchesFollowTheScreenShape) {
    struct Case {
        const char* name;
        float ratio;
        float portrait;
        float landscape;
    };
    // The ratio is width divided by height. The landscape match is 1 at 16:9 (about 1.78) and 0.5
    // at 4:3 (about 1.33), so it changes somewhere between them. The portrait match is 1 at 9:19.5
    // (about 0.46) but 0 at 9:16 (about 0.56), so only the narrower of the two phone shapes gets
    // it.
    const Case cases[] = {
        {"21:9", 21.0f / 9.0f, 0.0f, 1.0f},
        {"16:9", 16.0f / 9.0f, 0.0f, 1.0f},
        {"4:3", 4.0f / 3.0f, 0.0f, 0.5f},
        {"9:19.5 phone", 9.0f / 19.5f, 1.0f, 0.5f},
        {"9:16", 9.0f / 16.0f, 0.0f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(GameSetupView::PortraitMatch(c.ratio), c.portrait);
        EXPECT_FLOAT_EQ(GameSetupView::LandscapeMatch(c.ratio), c.landscape);
    }
}

// The scene recording starts with the screen. A model with a session id records its setup into
// "<id>_setup" until the countdown, the time limit or a close tap stops it; the close event is
// published only once the recording is stopped, and a second tap stops nothing more.
TEST_F(GameSetupViewTest, TheSetupRecordingStopsAtTheCountdownTheTimeLimitOrTheCloseTap) {
    // The recording services become the current ones before the scene is built, so the events the
    // view reports can be read back from `product`.
    auto product = std::make_shared<platform::RecordingProductAnalytics>();
    platform::IProductAnalyticsService::SetCurrent(product);
    platform::IEngagementService::SetCurrent(std::make_shared<platform::RecordingEngagement>());
    platform::IAttributionService::SetCurrent(std::make_shared<platform::RecordingAttribution>());
    AnalyticsManager::ResetState();
    RecordingSceneRecordingManager* recorder = nullptr;
    engine.LoadScene([&](engine::Scene& scene) {
        detection = &scene.CreateGameObject("CvDetectionManager").AddComponent<Lumo::CvDetectionManager>();
        detection->gameObject().SetActive(false);
        recorder = &scene.CreateGameObject("Recording").AddComponent<RecordingSceneRecordingManager>();
        engine::GameObject& object = scene.CreateGameObject("GameSetupView");
        GameSetupView::DefaultTemplate(2).build(object);
        view = object.GetComponent<GameSetupView>();
        // Set while the scene is still being built, because the recording starts with the screen's
        // first frame.
        view->recordingManager = recorder;
        // A limit of 2 s keeps the cases apart: the time limit case runs 12 frames, or 3 s, while
        // the others run 2 frames, or 0.5 s, and so cannot be stopped by the limit.
        view->maxSetupRecordingSeconds = 2;
    });
    engine.RunFrames(1, 0.25);
    ASSERT_EQ(recorder->calls, std::vector<std::string>{"Start"}) << "the scene recording starts with the screen";
    // Drops the "Start" of the scene recording, so the call checks in the rounds see only what the
    // setup recordings add.
    recorder->calls.clear();
    EXPECT_TRUE(view->IsRecordingEnabled()) << "the developer tree is the editor build";

    enum class Stop { Countdown, TimeLimit, CloseTap };
    struct Case {
        const char* name;
        Stop stop;
        bool saveSession;
        const char* endCause;
    };
    // The Upload folder needs both halves of the session-saving switch.
    const bool savedSwitch = GlobalConfig::enableSessionSaving;
    // With the global half held on, the stored preference alone decides the folder: true gives
    // Upload, false gives Temp. The earlier value is put back at the end because the switch is
    // shared by the whole process.
    GlobalConfig::enableSessionSaving = true;
    int round = 0;
    for (const Case& c : {Case{"countdown", Stop::Countdown, true, "SetupComplete"},
                          Case{"time limit", Stop::TimeLimit, false, "RecordingTimeout"},
                          Case{"close tap", Stop::CloseTap, true, "ManualStop"}}) {
        SCOPED_TRACE(c.name);
        PlayerPrefsStore::SetSaveSession(c.saveSession);
        const std::string localId = "local_" + std::to_string(++round);
        auto model = std::make_shared<GameSetupViewModel>(GameSetupViewModel::Config{}, activity, detection);
        // The id has to be set before SetupBindings, since binding starts the recording at once
        // and the id names it: "local_1" records into "local_1_setup".
        model->localId = localId;
        // Notes how many recordings were already stopped at each close event. If there were 2
        // before the tap, an entry of 3 proves that the stop came first, and an entry of 2 would
        // mean that the close was published too early.
        std::vector<size_t> stopsAtClose;
        auto closes = model->onTapCloseButton.Subscribe(
            [&](const std::monostate&) { stopsAtClose.push_back(recorder->stops.size()); });
        const size_t stopsBefore = recorder->stops.size();
        view->SetupBindings(model);
        EXPECT_TRUE(view->isRecording) << "calibrating starts the setup recording";
        switch (c.stop) {
            case Stop::Countdown: model->setupStage.SetValue(Stage::Countdown); break;
            // Nothing is triggered here; the longer run of frames below lets the limit pass.
            case Stop::TimeLimit: break;
            case Stop::CloseTap: view->OnTapCloseButton(); break;
        }
        engine.RunFrames(c.stop == Stop::TimeLimit ? 12 : 2, 0.25);
        EXPECT_FALSE(view->isRecording);
        // One recorder serves every round, so the number of stops is compared with the count taken
        // before binding.
        ASSERT_EQ(recorder->stops.size(), stopsBefore + 1);
        const auto& stop = recorder->stops.back();
        EXPECT_EQ(stop.videoPath, localId + "_setup");
        EXPECT_EQ(stop.targetLocation, c.saveSession ? SessionFileManager::Location::Upload : SessionFileManager::Location::Temp);
        // The upload flag is set in each case, also when the file goes to Temp; only the folder
        // depends on the preference.
        EXPECT_TRUE(stop.shouldUpload);
        ASSERT_GE(recorder->calls.size(), 2u);
        EXPECT_EQ(recorder->calls.back(), "Unset") << "the recorder is dropped after the stop";
        const auto events = product->events();
        ASSERT_FALSE(events.empty());
        // The end event must be the latest one, so nothing may be reported after it when a setup
        // recording stops.
        EXPECT_EQ(events.back()["event"], "end_setup_recording");
        EXPECT_EQ(events.back()["properties"]["local_id"], localId);
        EXPECT_EQ(events.back()["properties"]["end_cause"], c.endCause);
        EXPECT_EQ(engine.log().Count("Stopped steup recording due to timeout"), c.stop == Stop::TimeLimit ? 1 : 0);
        if (c.stop == Stop::CloseTap) {
            EXPECT_EQ(stopsAtClose, std::vector<size_t>{stopsBefore + 1}) << "published after the stop";
            // With the recording already over, a second tap must still publish the close but leave
            // the number of stops alone.
            view->OnTapCloseButton();
            engine.RunFrames(2, 0.25);
            EXPECT_EQ(recorder->stops.size(), stopsBefore + 1) << "nothing left to stop";
            EXPECT_EQ(stopsAtClose.size(), 2u) << "the close still goes through";
        } else {
            EXPECT_TRUE(stopsAtClose.empty());
        }
        // The callback writes to variables of this round, so the subscription is ended before they
        // go out of scope.
        closes.Dispose();
        // Clearing the log makes the timeout count above belong to a single round; otherwise the
        // line from the time limit case would be counted again in the close tap case.
        engine.log().Clear();
    }
    PlayerPrefsStore::SetSaveSession(true);
    GlobalConfig::enableSessionSaving = savedSwitch;
    AnalyticsManager::ResetState();
}

// The container opens the setup view on its stack with the second canvas, keeps both canvases'
// sorting orders together, and closes both.
TEST_F(GameSetupViewTest, TheContainerOpensAndClosesTheViewWithItsSecondCanvas) {
    GameSetupViewContainer* container = nullptr;
    engine::GameObject* ui = nullptr;
    engine.LoadScene([&](engine::Scene& scene) {
        detection = &scene.CreateGameObject("CvDetectionManager").AddComponent<Lumo::CvDetectionManager>();
        detection->gameObject().SetActive(false);
        engine::GameObject& root = scene.CreateGameObject("GameSetupViewContainer");
        container = &root.AddComponent<GameSetupViewContainer>();
        container->eventSystem = &scene.CreateGameObject("EventSystem").AddComponent<engine::ui::EventSystem>();
        // The view is a child of the container, whereas the second canvas is a separate object in
        // the scene. Both start inactive, so whatever is active later was switched on by opening.
        engine::GameObject& object = engine::GameObject::Create("GameSetupView", &root);
        GameSetupView::DefaultTemplate(2).build(object);
        object.SetActive(false);
        view = object.GetComponent<GameSetupView>();
        ui = &scene.CreateGameObject("GameSetupViewUI");
        ui->AddComponent<engine::ui::Canvas>();
        ui->SetActive(false);
        container->gameSetupView = view;
        container->gameSetupViewUI = ui;
    });
    engine.RunFrames(1, 0.25);
    EXPECT_FALSE(container->isActive());
    view->SetupBindings(std::make_shared<GameSetupViewModel>(GameSetupViewModel::Config{}, activity, detection));

    // Opening takes several frames: the call returns an operation that the engine has to finish,
    // and the second canvas must still be off right after the call.
    auto opening = container->OpenView();
    EXPECT_FALSE(ui->activeSelf()) << "the second canvas follows the open";
    ASSERT_TRUE(engine.RunUntil([&] { return opening.IsCompleted(); }, 120));
    opening.Result();
    EXPECT_TRUE(container->isActive());
    EXPECT_TRUE(ui->activeSelf());
    EXPECT_EQ(container->TopView(), view);

    // One call on the container has to reach both canvases, or the second could end up drawn in
    // the wrong order against the first.
    container->SetCanvasSortingOrder(7);
    EXPECT_EQ(container->canvasSortingOrder(), 7);
    EXPECT_EQ(ui->GetComponent<engine::ui::Canvas>()->sortingOrder(), 7);

    auto closing = container->CloseView();
    ASSERT_TRUE(engine.RunUntil([&] { return closing.IsCompleted(); }, 120));
    closing.Result();
    EXPECT_FALSE(ui->activeSelf());
    EXPECT_EQ(container->TopView(), nullptr);
    // The container may still be active when the close operation completes, so its own state is
    // waited for separately.
    EXPECT_TRUE(engine.RunUntil([&] { return !container->isActive(); }, 120)) << "the exit fade puts the view away";

    // Without a view, opening must finish immediately instead of leaving the caller waiting, and
    // must log exactly one error.
    container->gameSetupView = nullptr;
    auto nothing = container->OpenView();
    EXPECT_TRUE(nothing.IsCompleted());
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, "GameSetupViewContainer: no gameSetupView to open"), 1);
}

}  // namespace
}  // namespace Fizzmoor::Common
