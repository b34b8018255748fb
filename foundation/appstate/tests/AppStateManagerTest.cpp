/*
 * Plays app launches, background trips, quits and process deaths against the app-state component
 * and checks the analytics events and stored keys that result. Focus and pause changes go in
 * through the engine, events come out of the recording service, and the preferences carry crash
 * evidence from one run to the next. Tests usually clear the records after a launch or a new run,
 * because a launch sends events of its own.
 */
#include "AppStateFixture.h"

#include "foundation/appstate/AppStateManager.h"
#include "foundation/appstate/CrashDetector.h"
#include "foundation/config/GlobalConfig.h"
#include "foundation/storage/PlayerPrefsStore.h"
#include "foundation/storage/SaveFileUtils.h"

namespace {

using Json = nlohmann::ordered_json;
using Names = std::vector<std::string>;

class AppStateManagerTest : public AppStateFixture {
protected:
    // The first scene of a run: the app-state component; its start reports the first focus.
    AppStateManager& LaunchApp() {
        AppStateManager* manager = nullptr;
        test().LoadScene([&](engine::Scene& scene) {
            manager = &scene.CreateGameObject("AppState").AddComponent<AppStateManager>();
        });
        // The component starts in this frame, which also moves the wall clock by one frame; tests
        // with exact durations have to count it.
        RunFor(engine::testing::TestEngine::kFrame);
        return *manager;
    }
    // Focus goes before pause, and ComeBack reverses the order. Losing focus already suspends the
    // watchdog and stores the inactive state; the pause is what reports the session.
    void GoToBackground() {
        test().engine().SetAppFocus(false);
        test().engine().SetAppPaused(true);
    }
    void ComeBack() {
        test().engine().SetAppPaused(false);
        test().engine().SetAppFocus(true);
    }
    // The app's events without the watchdog's (none here) and people calls.
    Names AppEvents() const { return EventNames(); }
    // Reads the preferences directly and returns no value for an absent key, so a missing key can
    // be told from an empty text.
    std::optional<std::string> Stored(CrashDetector::Key key) const {
        std::string name = std::string(CrashDetector::prefix) + CrashDetector::KeyName(key);
        if (!prefs->HasKey(name)) return std::nullopt;
        return prefs->GetString(name);
    }
};

TEST_F(AppStateManagerTest, AScriptedRunAndTheNextOneGiveTheDocumentedEventSequence) {
    // Run 1: first start, in front for 15 s, 12 s in the background, 5 s in front, orderly quit.
    LaunchApp();
    RunFor(15.0);
    GoToBackground();
    // Moves the wall clock without running a frame, so these 12 s would show up in a duration that
    // failed to leave the background out.
    Idle(12.0);
    ComeBack();
    RunFor(5.0);
    AnalyticsManager::shared().VisitSettings();
    test().engine().NotifyQuitting();
    EXPECT_TRUE(test().log().Contains("App will terminate."));

    EXPECT_EQ(AppEvents(), (Names{"crash_detection", "app_session", "app_session_no_duration_threshold", "visit_settings"}));
    Json detection = Events("crash_detection")[0];
    for (const char* key : {"AppVersion", "OSVersion", "AppStartTime", "ActiveScene", "AppState", "AppWillTerminate"})
        EXPECT_FALSE(detection.contains(key)) << key << ": a first run has nothing stored";
    EXPECT_EQ(detection["crash_same_app_version"], false);
    EXPECT_EQ(Events("app_session")[0]["duration"], 15);
    EXPECT_EQ(Events("app_session")[0]["from"], "go_to_background");
    EXPECT_EQ(Events("app_session_no_duration_threshold")[0]["duration"], 15);
    EXPECT_EQ(Events("app_session_no_duration_threshold")[0]["reason"], "below_min_time_threshold");
    Json settings = Events("visit_settings")[0];
    // The session restarts on return, so it holds just the last 5 s. The start duration adds both
    // times in front, 15 s + 5 s = 20 s; with the background it would be 32 s. The tolerances
    // allow for a few frames.
    EXPECT_NEAR(settings["app_session_duration"].get<double>(), 5000, 20) << "restarted on return";
    EXPECT_NEAR(settings["app_start_duration"].get<double>(), 20000, 40) << "paused in the background";
    EXPECT_EQ(Stored(CrashDetector::Key::AppWillTerminate), "1");
    EXPECT_EQ(prefs->GetString("CrashDetector:AppWillTerminate"), "1") << "the stored key's exact name";
    EXPECT_EQ(Stored(CrashDetector::Key::AppState), "active");

    // Run 2: what run 1 left is reported; an orderly end is no crash.
    StartRun();
    // Cleared after the new run has begun, so events from the old engine's end are dropped as
    // well.
    product->ClearRecords();
    LaunchApp();
    EXPECT_EQ(AppEvents(), Names{"crash_detection"});
    detection = Events("crash_detection")[0];
    EXPECT_EQ(detection["AppWillTerminate"], "1");
    EXPECT_EQ(detection["AppState"], "active");
    EXPECT_EQ(detection["AppVersion"], "2.3.4");
    EXPECT_EQ(detection["OSVersion"], "TestOS 1");
    // The start time is stored as text in whole seconds, so a fraction of a second would not show.
    EXPECT_EQ(detection["AppStartTime"], std::to_string(static_cast<int64_t>(kEpoch)));
    EXPECT_EQ(detection["crash_same_app_version"], true);
    EXPECT_EQ(detection["crash_same_os_version"], true);
    // If the mark of run 1 stayed, the death of run 2 below would look like an orderly end.
    EXPECT_FALSE(Stored(CrashDetector::Key::AppWillTerminate)) << "the detector starts the new run clean";
    test().LoadScene([](engine::Scene& scene) { scene.CreateGameObject("tile"); }, "PartyLandingForTest");
    RunFor(1.0);
    EXPECT_EQ(Stored(CrashDetector::Key::ActiveScene), "PartyLandingForTest");

    // Run 2 dies in front; run 3 reports the crash with the scene it died in.
    StartRun();
    // Run 2 got no quit notification and was last stored as active; together these make the next
    // launch report a crash.
    product->ClearRecords();
    LaunchApp();
    EXPECT_EQ(AppEvents(), (Names{"crash_detection", "app_was_crashed"}));
    EXPECT_EQ(Events("app_was_crashed")[0], Events("crash_detection")[0]);
    EXPECT_EQ(Events("app_was_crashed")[0]["ActiveScene"], "PartyLandingForTest");
    EXPECT_FALSE(Events("app_was_crashed")[0].contains("AppWillTerminate"));
    EXPECT_TRUE(test().log().Contains("Detected app was terminated abnormally."));

    // Run 3 is killed in the background: no crash.
    GoToBackground();
    StartRun();
    product->ClearRecords();
    LaunchApp();
    EXPECT_EQ(AppEvents(), Names{"crash_detection"});
    EXPECT_EQ(Events("crash_detection")[0]["AppState"], "inactive");
}

// Checks both sides of the 10 s limit, which is inclusive: 10.0 s sends app_session, 9.9 s does
// not. Durations are cut to whole seconds, so 9.9 is reported as 9.
TEST_F(AppStateManagerTest, SessionsShorterThanTenSecondsSendOnlyTheThresholdEvent) {
    struct Case {
        const char* name;
        double seconds;
        Names events;
        int duration;
    } cases[] = {
        {"9.9 s", 9.9, {"app_session_no_duration_threshold"}, 9},
        {"10 s", 10.0, {"app_session", "app_session_no_duration_threshold"}, 10},
    };
    for (const Case& c : cases) {
        StartRun();
        LaunchApp();
        // Drops the launch events. The previous case ended in front without a quit, so the second
        // launch also reports a crash.
        product->ClearRecords();
        // The launch has already used one frame, so idling for the rest brings the time since
        // launch to c.seconds.
        Idle(c.seconds - engine::testing::TestEngine::kFrame);
        GoToBackground();
        EXPECT_EQ(AppEvents(), c.events) << c.name;
        for (const Json& event : Events("app_session_no_duration_threshold"))
            EXPECT_EQ(event["duration"], c.duration) << c.name;
        ComeBack();
    }
}

TEST_F(AppStateManagerTest, GoingToTheBackgroundTwiceReportsTheSecondWithoutATimestamp) {
    AppStateManager& manager = LaunchApp();
    product->ClearRecords();
    GoToBackground();
    // A second pause with no return in between. The first one used up the session's start time, so
    // this one has nothing to measure from and reports -1.
    manager.OnAppPauseChanged(true);
    auto events = Events("app_session_no_duration_threshold");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1]["duration"], -1);
    EXPECT_EQ(events[1]["reason"], "null_timestamp");
    EXPECT_TRUE(Events("app_session").empty());
}

TEST_F(AppStateManagerTest, TheWatchdogRunsOnlyInFront) {
    AppStateManager& manager = LaunchApp();
    EXPECT_EQ(manager.mainThreadMonitor.state(), MainThreadMonitor::State::Running);
    // Losing focus alone has to suspend the watchdog, before any pause arrives.
    test().engine().SetAppFocus(false);
    EXPECT_EQ(manager.mainThreadMonitor.state(), MainThreadMonitor::State::Suspended);
    EXPECT_EQ(Stored(CrashDetector::Key::AppState), "inactive");
    test().engine().SetAppPaused(true);
    // Far longer than the 5 s stall threshold. No frames run here, so the waiting loops cannot
    // report yet; the check after the return is the telling one.
    Idle(30.0);
    EXPECT_TRUE(Events("main_thread_blocked").empty());
    ComeBack();
    EXPECT_EQ(manager.mainThreadMonitor.state(), MainThreadMonitor::State::Running);
    EXPECT_EQ(Stored(CrashDetector::Key::AppState), "active");
    // Long enough for the first check at 4 s. By then the stamp has been renewed at 3 s and is
    // about 1 s old, while one from before the background would be more than 30 s old.
    RunFor(5.0);
    EXPECT_TRUE(Events("main_thread_blocked").empty()) << "the return restamps before checking";
}

TEST_F(AppStateManagerTest, ThermalChangesAreReportedWithThePreviousStateOfThisRun) {
    LaunchApp();
    EXPECT_TRUE(device->listenerStarted);
    product->ClearRecords();
    // The power-save flag is set before each raise, because the event reports the flag as it is at
    // that moment.
    device->powerSave = true;
    device->RaiseThermalState(platform::ThermalState::Moderate);
    device->powerSave = false;
    device->RaiseThermalState(platform::ThermalState::Critical);
    auto events = Events("thermal_state_change");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["to"], "Moderate");
    EXPECT_EQ(events[0]["is_save_mode"], true);
    // The first change of a run has no previous state, so both keys are left out instead of being
    // sent empty.
    EXPECT_FALSE(events[0].contains("from"));
    EXPECT_FALSE(events[0].contains("delta"));
    EXPECT_EQ(events[1]["from"], "Moderate");
    EXPECT_EQ(events[1]["to"], "Critical");
    // Moderate to Critical is two steps, and the difference is sent as text.
    EXPECT_EQ(events[1]["delta"], "2");
}

TEST_F(AppStateManagerTest, WithTheResetSwitchEveryReturnWipesBothStoresAndRestartsAtSplash) {
    auto config = std::make_unique<GlobalConfig>(GlobalConfig::production());
    config->resetAppStateOnBackgrounded = true;
    // The cache outlives the test, so the entry is moved aside here and put back at the end.
    auto saved = std::move(GlobalConfig::cache()["ProductionGlobalConfig"]);
    GlobalConfig::cache()["ProductionGlobalConfig"] = std::move(config);
    int loaderResets = 0;
    AppStateManager::SetResetLoadSceneState([&] { ++loaderResets; });
    // The restart scene brings its own app-state component, as a real start would, so the test can
    // show that the surviving one wins.
    engine::SceneManager::RegisterScene("Splash", [](engine::Scene& scene) {
        scene.CreateGameObject("AppState").AddComponent<AppStateManager>();
    });

    AppStateManager& manager = LaunchApp();
    // One entry in each store, so that the wipe of either can be seen.
    SaveFileUtils::store().Save("localUser", Json{{"userId", "u"}});
    prefs->SetInt("playerSeed", 7);
    GoToBackground();
    test().engine().SetAppPaused(false);
    // Gives the restart scene time to load and the second component time to go.
    RunFor(engine::testing::TestEngine::kFrame * 2);

    EXPECT_EQ(loaderResets, 1);
    EXPECT_TRUE(SaveFileUtils::store().GetKeys().empty());
    EXPECT_FALSE(prefs->HasKey("playerSeed"));
    EXPECT_FALSE(Stored(CrashDetector::Key::AppState)) << "the state written on return is wiped too";
    ASSERT_NE(test().scenes().GetActiveScene(), nullptr);
    EXPECT_EQ(test().scenes().GetActiveScene()->name(), "Splash");
    EXPECT_EQ(AppStateManager::Instance(), &manager) << "the component survives; the restart scene's copy goes";
    EXPECT_EQ(test().scenes().FindAll<AppStateManager>(true).size(), 1u);

    // The callback refers to a local counter, so it has to be removed before the test returns.
    AppStateManager::SetResetLoadSceneState({});
    GlobalConfig::cache()["ProductionGlobalConfig"] = std::move(saved);
}

TEST_F(AppStateManagerTest, WithoutTheResetSwitchAReturnKeepsEverything) {
    LaunchApp();
    prefs->SetInt("playerSeed", 7);
    GoToBackground();
    ComeBack();
    // The same two frames as in the reset test, so a wipe would have had time to happen.
    RunFor(engine::testing::TestEngine::kFrame * 2);
    EXPECT_TRUE(prefs->HasKey("playerSeed"));
}

TEST_F(AppStateManagerTest, AppStateTextsAreFixed) {
    EXPECT_EQ(AppStateExtension::ToAnalyticsString(AppStateManager::AppState::Active), "active");
    EXPECT_EQ(AppStateExtension::ToAnalyticsString(AppStateManager::AppState::Inactive), "inactive");
    // 7 is outside the enum; such a value has to throw instead of yielding some text.
    EXPECT_THROW(AppStateExtension::ToAnalyticsString(static_cast<AppStateManager::AppState>(7)), std::out_of_range);
}

}  // namespace
