/*
 * Checks what AnalyticsManager sends for app-level operations such as sessions, recordings,
 * uploads and scene downloads. The main test is a table: a loop clears the recorded events, runs a
 * row's call on the manager and compares the one event it sends with the row, or expects no event
 * at all. The smaller tests after it cover a missing backend user, repeated calls and game
 * properties that change with stored settings. The helpers from AnalyticsFixture read the last
 * event, so a check has to come before the next call that sends one.
 */
#include "AnalyticsFixture.h"

#include "foundation/storage/PlayerPrefsStore.h"

#include <functional>

namespace {

using Json = nlohmann::ordered_json;
using Fizzmoor::Common::GameId;

// Rows are filled by position, so the order of the fields is part of the format: name, call,
// event, properties. A field added anywhere but at the end shifts the values in the rows.
struct AppEventCatalogueCatalogueCase {
    const char* name;
    // Takes the manager as an argument instead of capturing it, so the table can be built before
    // the manager is first used.
    std::function<void(AnalyticsManager&)> call;
    // Empty: the call sends nothing.
    std::string event;
    // A row written with {} leaves this null, which the loop turns into an empty object before
    // comparing. It is not looked at when event is empty.
    Json properties;
};

// The properties that TestGame() is expected to add to an event. nlohmann::json reads a braced
// list as an object when each item is a pair starting with a string, so this is one object with
// two keys and not an array of arrays.
const Json kAppEventCatalogueGame = {{"game_id", "EggDrop"}, {"game_name", "Egg Drop!"}};

// Merges extra into a copy of own, so the shared constants stay unchanged. A key found in both
// takes extra's value and a new key goes to the end: With({{"duration", 4.5}},
// kAppEventCatalogueGame) gives duration, game_id, game_name.
Json With(Json own, const Json& extra) {
    for (auto& [key, value] : extra.items()) own[key] = value;
    return own;
}

class AppEventCatalogue : public AnalyticsFixture {};

// Holds the table and the loop that runs it. The objects made first are inputs for the rows; the
// lambdas capture them by reference, so they have to live until the loop ends.
TEST_F(AppEventCatalogue, EachOperationSendsItsEventWithExactlyTheListedProperties) {
    const ActivityBase game = TestGame();
    Session session{"local_abcdefghij", true};
    // The minimum and maximum for detection are left unset, which is why the game play stats row
    // expects -1 for both.
    GamePlayMetrics metrics;
    metrics.averageRenderingFPS = 58;
    metrics.minRenderingFPS = 40;
    metrics.maxRenderingFPS = 60;
    metrics.averageDetectionFPS = 25;
    metrics.frameWidth = 640;
    metrics.frameHeight = 480;
    // These values, like 4.5f and 7.25f in the table, have an exact binary form. Widened to double
    // for JSON they equal the double literals in the rows, which 0.1f would not.
    metrics.allocatedRam = 512.5f;
    metrics.reservedRam = 600.25f;
    metrics.managedRam = 64.0f;
    // pending gets no SetValue below and stays in the state a new task starts in. Of the four
    // tasks, only succeeded and failed are expected to send an upload_task event.
    UploadTask succeeded("upload-1"), failed("upload-2"), pending("upload-3"), uploading("upload-4");
    succeeded.state.SetValue(UploadTask::State::Succeeded);
    failed.state.SetValue(UploadTask::State::Failed);
    uploading.state.SetValue(UploadTask::State::Uploading);
    // The third value selects the processor: 2 is reported as CPU and 0 as GPU. With the model
    // name it forms the property key, so fast gives CPU.movenet.average_fps = 31.5 and accurate
    // gives GPU.posenet.average_fps = 12.25.
    Lumo::PoseDetectionTestResult fast{"movenet", 31.5, 2}, accurate{"posenet", 12.25, 0};
    using platform::ThermalState;

    // Missing input is handled in two ways. A session without a start sends duration -1 and an
    // account without an id sends an empty user_id, while the first thermal change, an absent
    // preferred result and unknown download sizes drop their keys. The thermal delta is signed
    // text, "-2" for Severe to Light. Saving a video has no event of its own: it is sent as
    // complete_video_sharing with a fixed share_target. Session file stats send nothing when the
    // upload count is 0, even with 4 cache files and 2 temp files.
    const AppEventCatalogueCatalogueCase cases[] = {
        {"app session", [](auto& a) { a.TrackAppSession(12, "go_to_background"); }, "app_session",
         {{"duration", 12}, {"from", "go_to_background"}}},
        {"session below threshold", [](auto& a) { a.TrackAppSessionNoMinDurationThreshold(9, "below_min_time_threshold"); },
         "app_session_no_duration_threshold", {{"duration", 9}, {"reason", "below_min_time_threshold"}}},
        {"session without start", [](auto& a) { a.TrackAppSessionNoMinDurationThreshold(std::nullopt, "null_timestamp"); },
         "app_session_no_duration_threshold", {{"duration", -1}, {"reason", "null_timestamp"}}},
        {"crash detection", [](auto& a) { a.CrashDetection(Json{{"AppState", "active"}, {"crash_same_app_version", false}}); },
         "crash_detection", {{"AppState", "active"}, {"crash_same_app_version", false}}},
        {"app was crashed", [](auto& a) { a.AppWasCrashed(Json{{"ActiveScene", "PartyLanding"}}); }, "app_was_crashed",
         {{"ActiveScene", "PartyLanding"}}},
        {"main thread blocked", [](auto& a) { a.MainThreadBlocked(6016.5); }, "main_thread_blocked", {{"stale_time", 6016.5}}},
        {"first thermal change has no from and no delta",
         [](auto& a) { a.TrackDeviceThermalStateChange(std::nullopt, ThermalState::Moderate, true, nullptr); },
         "thermal_state_change", {{"to", "Moderate"}, {"is_save_mode", true}}},
        {"thermal change cooling down with the active game",
         [&](auto& a) { a.TrackDeviceThermalStateChange(ThermalState::Severe, ThermalState::Light, false, &game); },
         "thermal_state_change",
         With({{"to", "Light"}, {"is_save_mode", false}, {"from", "Severe"}, {"delta", "-2"}}, kAppEventCatalogueGame)},
        {"camera permission", [](auto& a) { a.TrackCameraPermission("granted"); }, "camera_permissions",
         {{"action", "granted"}}},
        {"create account without id", [](auto& a) { a.CreateAccount(std::nullopt, false); }, "create_account",
         {{"converted_from_old_user", false}, {"user_id", ""}}},
        {"attribution deep link", [](auto& a) { a.OpenAttributionDeepLink(Json{{"campaign", "winter"}}); },
         "open_branch_deep_link", {{"campaign", "winter"}}},
        {"start game setup", [&](auto& a) { a.StartGameSetup(game); }, "start_game_setup", kAppEventCatalogueGame},
        {"complete game setup", [&](auto& a) { a.CompleteGameSetup(game, 4.5f); }, "complete_game_setup",
         With({{"duration", 4.5}}, kAppEventCatalogueGame)},
        {"end setup recording", [&](auto& a) { a.EndRecordingSetup(game, 7.25f, "local_x", "ManualStop"); },
         "end_setup_recording", With({{"duration", 7.25}, {"local_id", "local_x"}, {"end_cause", "ManualStop"}}, kAppEventCatalogueGame)},
        {"start recording", [&](auto& a) { a.StartRecordingGame(game); }, "start_recording", kAppEventCatalogueGame},
        {"end recording with a session",
         [&](auto& a) { a.EndRecordingGame(game, &session, true, 63, false); }, "end_recording",
         With(With({{"ended_completely", true}, {"duration", 63}, {"is_restart", false},
                    {"network_status", "ReachableViaLocalAreaNetwork"}, {"has_video", true}},
                   kAppEventCatalogueGame),
              {{"local_id", "local_abcdefghij"}})},
        {"end recording without a session", [&](auto& a) { a.EndRecordingGame(game, nullptr, false, 3, true); },
         "end_recording",
         With({{"ended_completely", false}, {"duration", 3}, {"is_restart", true},
               {"network_status", "ReachableViaLocalAreaNetwork"}, {"has_video", false}},
              kAppEventCatalogueGame)},
        {"game play stats", [&](auto& a) { a.TrackGamePlayStats(game, metrics, "2s", "local_q"); }, "game_play_stats",
         With(Json{{"user_id", "backend-7"}, {"local_id", "local_q"}, {"game_play_time_stamp", "2s"},
                   {"avg_rendering_fps", 58}, {"min_rendering_fps", 40}, {"max_rendering_fps", 60},
                   {"avg_detection_fps", 25}, {"min_detection_fps", -1}, {"max_detection_fps", -1},
                   {"video_frame_width", 640}, {"video_frame_height", 480}, {"allocated_memory", 512.5},
                   {"reserved_memory", 600.25}, {"mono_memory", 64.0}, {"battery_status", "Unknown"},
                   {"network_status", "ReachableViaLocalAreaNetwork"}},
              With(kAppEventCatalogueGame, {{"thermal_state", "None"}, {"is_save_mode", false}}))},
        {"failed to save recording", [](auto& a) { a.FailedToSaveRecording("/v/a.mp4", "disk full"); },
         "failed_to_save_recording", {{"path", "/v/a.mp4"}, {"message", "disk full"}}},
        {"metagame ended early", [](auto& a) { a.TrackMetagameEndedEarly(GameId::ChopperRace); }, "metagame_ended_early",
         {{"game_id", "ChopperRace"}}},
        {"session file stats", [](auto& a) { a.SessionFileManagerStats(2, 5000000000LL, 1, 10, 0, 0); },
         "local_session_files_stats",
         {{"upload_files_count", 2}, {"upload_files_total_bytes", 5000000000LL}, {"cache_files_count", 1},
          {"cache_files_total_bytes", 10}, {"temp_files_count", 0}, {"temp_files_total_bytes", 0}}},
        {"no session file stats with an empty upload folder", [](auto& a) { a.SessionFileManagerStats(0, 0, 4, 40, 2, 20); },
         "", {}},
        {"upload succeeded", [&](auto& a) { a.TrackUploadTaskStatus(succeeded); }, "upload_task",
         {{"task_id", "upload-1"}, {"state", "Succeeded"}}},
        {"upload failed", [&](auto& a) { a.TrackUploadTaskStatus(failed); }, "upload_task",
         {{"task_id", "upload-2"}, {"state", "Failed"}}},
        {"upload pending sends nothing", [&](auto& a) { a.TrackUploadTaskStatus(pending); }, "", {}},
        {"upload uploading sends nothing", [&](auto& a) { a.TrackUploadTaskStatus(uploading); }, "", {}},
        {"failed upload task", [](auto& a) { a.FailedUploadTask("upload-2", "timeout"); }, "failed_upload_task",
         {{"task_id", "upload-2"}, {"message", "timeout"}}},
        {"start video sharing", [&](auto& a) { a.TrackStartVideoSharing(game, true); }, "start_video_sharing",
         With({{"is_personal_best", true}}, kAppEventCatalogueGame)},
        {"complete video sharing", [&](auto& a) { a.TrackCompleteVideoSharing(game, false, ShareOutcome::NotShared, ""); },
         "complete_video_sharing",
         With({{"is_personal_best", false}, {"share_result", "NotShared"}, {"share_target", ""}}, kAppEventCatalogueGame)},
        {"complete video saving", [&](auto& a) { a.TrackCompleteVideoSaving(game, true, true); }, "complete_video_sharing",
         With({{"is_personal_best", true}, {"share_result", "Shared"}, {"share_target", "com.google.android.SaveToCamera"}},
              kAppEventCatalogueGame)},
        {"failed video saving", [&](auto& a) { a.TrackCompleteVideoSaving(game, false, false); }, "complete_video_sharing",
         With({{"is_personal_best", false}, {"share_result", "NotShared"},
               {"share_target", "com.google.android.SaveToCamera"}},
              kAppEventCatalogueGame)},
        {"collage export viewed", [](auto& a) { a.TrackCollageExportViewed(); }, "view_collage_export", {}},
        {"collage shared without target", [](auto& a) { a.TrackCollageExportSharePressed("shared", std::nullopt); },
         "share_collage_export", {{"sharedSuccessfully", "shared"}, {"shareTarget", "unknown"}}},
        {"collage shared", [](auto& a) { a.TrackCollageExportSharePressed("notShared", "mail"); }, "share_collage_export",
         {{"sharedSuccessfully", "notShared"}, {"shareTarget", "mail"}}},
        {"highlight download", [](auto& a) { a.TrackTapDownloadVideoHighlightButton(); },
         "attempt_to_download_highlight_video", {}},
        {"raw videos download", [](auto& a) { a.TrackTapDownloadAllRawVideosButton(); }, "download_raw_videos", {}},
        {"raw videos saved", [](auto& a) { a.TrackDownloadAllRawVideosSucceeded(4, 213); }, "download_raw_videos_succeeded",
         {{"number_of_videos", 4}, {"total_video_size", 213}}},
        {"raw videos refused", [](auto& a) { a.TrackDownloadAllRawVideosFailed("not_enough_space"); },
         "download_raw_videos_failed", {{"reason", "not_enough_space"}}},
        {"video privacy", [](auto& a) { a.TrackTapVideoPrivacyButton(); }, "tap_video_export_privacy", {}},
        {"delete video", [](auto& a) { a.TrackDeleteVideoPrompt(GameId::CopyCat, "local_z"); }, "delete_video",
         {{"session_id", "local_z"}, {"game_id", "CopyCat"}}},
        {"attempt scene download", [](auto& a) { a.TrackAttemptSceneDownload("scene-a"); },
         "addressable_attempt_scene_download", {{"key", "scene-a"}}},
        {"start scene download", [](auto& a) { a.TrackStartSceneDownload("scene-a", 12.5, 25.0, 1024.0); },
         "addressable_start_scene_download",
         {{"key", "scene-a"}, {"download_size_in_mb", 12.5}, {"total_space_needed_in_mb", 25.0},
          {"available_space_in_mb", 1024.0}}},
        {"scene download completed", [](auto& a) { a.TrackSceneDownloadCompleted("scene-a", 12.5, 25.0, 9); },
         "addressable_scene_download_completed",
         {{"key", "scene-a"}, {"download_size_in_mb", 12.5}, {"total_space_needed_in_mb", 25.0}, {"time_in_second", 9}}},
        {"scene download failed before sizes",
         [](auto& a) { a.TrackSceneDownloadFailed("scene-a", std::string("HttpError: 404")); },
         "addressable_scene_download_failed", {{"key", "scene-a"}, {"exception", "HttpError: 404"}}},
        {"scene download failed with sizes",
         [](auto& a) { a.TrackSceneDownloadFailed("scene-b", std::nullopt, 3.5, 7.0, 2); },
         "addressable_scene_download_failed",
         {{"key", "scene-b"}, {"download_size_in_mb", 3.5}, {"total_space_needed_in_mb", 7.0}, {"time_in_second", 2}}},
        {"benchmark start", [](auto& a) { a.TrackPoseDetectionSpeedTestStart(); }, "pose_detection_test_start", {}},
        {"benchmark results with a preferred result",
         [&](auto& a) { a.TrackPoseDetectionSpeedTestResults({fast, accurate}, accurate, fast, 5123); },
         "pose_detection_test_results",
         {{"CPU.movenet.average_fps", 31.5}, {"GPU.posenet.average_fps", 12.25},
          {"preferred_result.model_name", "posenet"}, {"preferred_result.processor_type", "GPU"},
          {"preferred_result.average_fps", 12.25}, {"selected_result.model_name", "movenet"},
          {"selected_result.processor_type", "CPU"}, {"selected_result.average_fps", 31.5},
          {"elapsed_milliseconds", 5123}}},
        {"benchmark results without a preferred result",
         [&](auto& a) { a.TrackPoseDetectionSpeedTestResults({fast}, std::nullopt, fast, 7); },
         "pose_detection_test_results",
         {{"CPU.movenet.average_fps", 31.5}, {"selected_result.model_name", "movenet"},
          {"selected_result.processor_type", "CPU"}, {"selected_result.average_fps", 31.5},
          {"elapsed_milliseconds", 7}}},
        {"model change", [](auto& a) { a.TrackPoseDetectionModelUpdate("posenet", "movenet"); },
         "pose_detection_model_change", {{"from", "posenet"}, {"to", "movenet"}}},
        {"processor change", [](auto& a) { a.TrackPoseDetectionProcessorUpdate("GPU", "CPU"); },
         "pose_detection_processor_change", {{"from", "GPU"}, {"to", "CPU"}}},
        {"first app open", [](auto& a) { a.FirstAppOpen(); }, "first_app_open", {}},
        {"start onboarding", [](auto& a) { a.StartOnBoarding(1); }, "start_onboarding", {{"is_onboarded", 1}}},
        {"failed to create user", [](auto& a) { a.FailedToCreateUser(); }, "failed_to_create_user", {}},
        {"no current user", [](auto& a) { a.UseWithNoCurrentUser(); }, "use_with_no_current_user", {}},
        {"notifications screen", [](auto& a) { a.VisitNotificationsScreen(true); }, "visit_notifications_screen",
         {{"did_skip", true}}},
        {"notifications prompt", [](auto& a) { a.ShowNotificationsPrompt(false); }, "notification_prompt",
         {{"accepted", false}}},
        {"disagree privacy", [](auto& a) { a.TrackDisagreeChinaPrivacyPolicy(); }, "disagree_on_china_privacy_policy", {}},
        {"agree privacy", [](auto& a) { a.TrackTapAgreeOnChinaPrivacyPolicy(); }, "agree_on_china_privacy_policy", {}},
        {"not enough space alert", [](auto& a) { a.TrackSceneDownloadNotEnoughSpaceAlert("k"); },
         "addressable_scene_not_enough_space_alert", {{"key", "k"}}},
        {"not enough space action", [](auto& a) { a.TrackSceneDownloadNotEnoughSpaceAlertAction("k", "retry"); },
         "addressable_scene_not_enough_space_alert_action", {{"key", "k"}, {"action", "retry"}}},
        {"remove cache alert", [](auto& a) { a.TrackRemoveAddressableSceneCacheAlert("k"); },
         "addressable_scene_remove_cache_alert", {{"key", "k"}}},
        {"remove cache action", [](auto& a) { a.TrackRemoveAddressableSceneCacheAlertAction("k", "ok"); },
         "addressable_scene_remove_cache_alert_action", {{"key", "k"}, {"action", "ok"}}},
    };

    // Supplies the user_id "backend-7" that the game play stats row expects. The source is set on
    // the class, not on one manager, and has to be in place before that row runs.
    AnalyticsManager::SetCurrentUserIdSource([] { return std::optional<std::string>("backend-7"); });
    // Makes the first use of the manager here, so that anything it records comes before the first
    // ClearRecords() and isn't counted against the first row.
    analytics();
    for (const AppEventCatalogueCatalogueCase& c : cases) {
        // Without this the events would add up over the rows, and the second row would already see
        // a count of 2.
        ClearRecords();
        c.call(analytics());
        // Such a row leaves no last event to read, so it ends before the name and property checks.
        if (c.event.empty()) {
            EXPECT_EQ(EventCount(), 0u) << c.name;
            continue;
        }
        // ASSERT leaves the whole test, because the lines below read the event and dereference its
        // properties. A row that sends no event or two events therefore also stops the rows after
        // it, while a wrong name or property only marks its own row as failed and the loop goes
        // on.
        ASSERT_EQ(EventCount(), 1u) << c.name;
        EXPECT_EQ(LastEventName(), c.event) << c.name;
        // Rows such as "first app open" hold null, which nlohmann::json does not treat as equal to
        // an empty object, so it is replaced before the comparison.
        Json expected = c.properties.is_null() ? Json::object() : c.properties;
        EXPECT_TRUE(SameProperties(expected, *LastOwnProperties())) << c.name;
    }
}

// No user id source is installed here, and user_id is still expected in the event, as an empty
// string. If the source from the table test were still in force, this check would fail.
TEST_F(AppEventCatalogue, GamePlayStatsWithoutABackendUserHasAnEmptyUserId) {
    GamePlayMetrics metrics;
    analytics().TrackGamePlayStats(TestGame(), metrics, "end_of_game", "local_q");
    EXPECT_EQ((*LastOwnProperties())["user_id"], "");
}

TEST_F(AppEventCatalogue, DeviceIncompatiblePromptsCarryTheCheckersProperties) {
    // Returns one fixed property, so level = Warn in the events below can only come from this
    // object. It is expected at the top level of the event, next to game_id, and not under a key
    // of its own.
    struct Checker : IAnalyticsProperty {
        AnalyticsValue analyticsProperties() const override { return nlohmann::ordered_json{{"level", "Warn"}}; }
    } checker;
    analytics().TrackShowDeviceIncompatiblePrompt(checker, GameId::Archery);
    EXPECT_EQ(LastEventName(), "show_device_incompatible_prompt");
    EXPECT_TRUE(SameProperties({{"game_id", "Archery"}, {"level", "Warn"}}, *LastOwnProperties()));
    // The enum value is sent as its name, Details. This call replaces the last event, so the first
    // prompt had to be checked before it.
    analytics().TrackDeviceIncompatiblePromptAction(checker, GameId::Archery,
                                                    AnalyticsManager::DeviceIncompatiblePromptAction::Details);
    EXPECT_EQ(LastEventName(), "device_incompatible_prompt_action");
    EXPECT_TRUE(SameProperties({{"game_id", "Archery"}, {"action", "Details"}, {"level", "Warn"}}, *LastOwnProperties()));
}

// The manager doesn't limit these to one per user: two 7-day calls give two HIGH_1WK_ENGAGEMENT
// entries. A caller that wants the event once has to keep track of that itself.
TEST_F(AppEventCatalogue, HighEngagementEventsAreFollowedByTheirAttributionEventEveryTime) {
    analytics().TrackHighEngagement7d();
    analytics().TrackHighEngagement7d();
    analytics().TrackHighEngagement14d();
    EXPECT_EQ(attribution->events(),
              (std::vector<std::string>{"HIGH_1WK_ENGAGEMENT", "HIGH_1WK_ENGAGEMENT", "HIGH_2WK_ENGAGEMENT"}));
}

// The properties are worked out from the stored player counts at each call, not when the game is
// made, so the same game object gives a different answer after each change of the setting.
TEST_F(AppEventCatalogue, GamePropertiesFollowThePlayerCountSetting) {
    ActivityBase game = TestGame();
    EXPECT_TRUE(SameProperties(kAppEventCatalogueGame, game.analyticsProperties().json()));
    // Only the entry for the game itself counts: 2 players turn the id into EggDrop2P and add
    // num_of_players = 2, while the name stays as it was. The 4 stored for Archery must not show
    // up.
    PlayerPrefsStore::SetFlexiblePlayerSettings({{GameId::EggDrop, 2}, {GameId::Archery, 4}});
    EXPECT_TRUE(SameProperties({{"game_id", "EggDrop2P"}, {"game_name", "Egg Drop!"}, {"num_of_players", 2}},
                               game.analyticsProperties().json()));
    // A stored count of 0 is treated like no count: the plain id returns and num_of_players is
    // dropped, not sent as 0.
    PlayerPrefsStore::SetFlexiblePlayerSettings({{GameId::EggDrop, 0}});
    EXPECT_TRUE(SameProperties(kAppEventCatalogueGame, game.analyticsProperties().json()));
    // Only the id is set, so game_name is expected to fall back to the display name that belongs
    // to that id.
    ActivityBase unnamed;
    unnamed.id = GameId::ChopperRace;
    EXPECT_EQ(unnamed.analyticsProperties().json()["game_name"], Fizzmoor::Common::GameIdMethods::DisplayName(GameId::ChopperRace));
}

}  // namespace
