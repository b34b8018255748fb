// The event catalogue of the app's life and health, identity, play sessions, media and downloads.
#include "foundation/analytics/AnalyticsManager.h"

#include "foundation/config/PlatformUtils.h"
#include "foundation/storage/PlayerPrefsStore.h"
#include "platform/analytics/IProductAnalyticsService.h"

namespace {

using Fizzmoor::Common::GameIdMethods;

// Text form of the reachability at the moment of the call; nothing is cached.
std::string NetworkStatus() { return platform::ToString(platform::IDeviceStatus::Current().reachability()); }

}  // namespace

void AnalyticsManager::TrackAppSession(int duration, const std::string& from) {
    TrackEvent("app_session", AnalyticsValue::Object().Set("duration", duration).Set("from", from));
}

// A missing duration is sent as -1, which keeps it apart from a measured duration of 0.
void AnalyticsManager::TrackAppSessionNoMinDurationThreshold(std::optional<int> duration, const std::string& reason) {
    TrackEvent("app_session_no_duration_threshold",
               AnalyticsValue::Object().Set("duration", duration.value_or(-1)).Set("reason", reason));
}

// The caller supplies the finished record. TrackEvent still checks it: a null record or one that
// is not an object goes out as the bare event name.
void AnalyticsManager::CrashDetection(AnalyticsValue props) { TrackEvent("crash_detection", std::move(props)); }

void AnalyticsManager::AppWasCrashed(AnalyticsValue props) { TrackEvent("app_was_crashed", std::move(props)); }

void AnalyticsManager::MainThreadBlocked(double staleTime) {
    TrackEvent("main_thread_blocked", AnalyticsValue::Object().Set("stale_time", staleTime));
}

// Both optional inputs only add properties. Without a previous state the event has neither from
// nor delta, and without an active game it has no game properties.
void AnalyticsManager::TrackDeviceThermalStateChange(std::optional<platform::ThermalState> from,
                                                     platform::ThermalState to, bool isSaveMode,
                                                     const ActivityBase* activeGame) {
    AnalyticsValue props = AnalyticsValue::Object();
    props.Set("to", platform::ToString(to)).Set("is_save_mode", isSaveMode);
    if (from) {
        props.Set("from", platform::ToString(*from));
        // The signed difference of the enumerator values, sent as text: a move from value 1 to
        // value 3 gives "2", and the way back gives "-2". The enumerators' numeric order therefore
        // matters to this property.
        props.Set("delta", std::to_string(static_cast<int>(to) - static_cast<int>(*from)));
    }
    if (activeGame) props.Merge(activeGame->analyticsProperties());
    TrackEvent("thermal_state_change", std::move(props));
}

void AnalyticsManager::TrackCameraPermission(const std::string& action) {
    TrackEvent("camera_permissions", AnalyticsValue::Object().Set("action", action));
}

// Passes an empty object rather than null, as the base into which TrackWithGame merges the game's
// own properties.
void AnalyticsManager::StartGameSetup(const ActivityBase& game) {
    TrackWithGame("start_game_setup", AnalyticsValue::Object(), game);
}

void AnalyticsManager::CompleteGameSetup(const ActivityBase& game, float duration) {
    TrackWithGame("complete_game_setup", AnalyticsValue::Object().Set("duration", duration), game);
}

// The recording's local id travels as local_id, the same key that TrackGamePlayStats uses for its
// session.
void AnalyticsManager::EndRecordingSetup(const ActivityBase& game, float duration, const std::string& localId,
                                         const std::string& endCause) {
    TrackWithGame("end_setup_recording",
                  AnalyticsValue::Object().Set("duration", duration).Set("local_id", localId).Set("end_cause", endCause),
                  game);
}

void AnalyticsManager::StartRecordingGame(const ActivityBase& game) {
    TrackWithGame("start_recording", AnalyticsValue::Object(), game);
}

// session may be null, which reports has_video as false and leaves out the session's properties.
// The game's properties are merged in either case, and the network status is the one at the end of
// the recording.
void AnalyticsManager::EndRecordingGame(const ActivityBase& game, const Session* session, bool endedCompletely,
                                        int duration, bool isRestart) {
    AnalyticsValue props = AnalyticsValue::Object();
    props.Set("ended_completely", endedCompletely)
        .Set("duration", duration)
        .Set("is_restart", isRestart)
        .Set("network_status", NetworkStatus())
        .Set("has_video", session != nullptr && session->hasVideo);
    props.Merge(game.analyticsProperties());
    if (session) props.Merge(session->analyticsProperties());
    TrackEvent("end_recording", std::move(props));
    // The first recording to end counts, whether or not it was completed or is a restart. The flag
    // is stored after the send, so an exception from the attribution service leaves it unset and
    // the next recording tries again. The other stored conversion flags of this class are set
    // before their send.
    if (!PlayerPrefsStore::hasFirstActivity()) {
        TrackAttributionEvent("FIRST_ACTIVITY");
        PlayerPrefsStore::SetHasFirstActivity(true);
    }
}

void AnalyticsManager::TrackGamePlayStats(const ActivityBase& game, const GamePlayMetrics& metrics,
                                          const std::string& timestamp, const std::string& sessionLocalId) {
    // Asks the plugged-in source for the user at the time of the call, so the id is not one
    // remembered from UpdateUserIdentity. Without a user the event is still sent.
    std::optional<std::string> userId = CurrentUserId();
    // One device reference serves the battery, network, thermal and power-save readings. They
    // describe the device when the stats are sent, not an average over the game as some of the
    // frame rates do.
    auto& device = platform::IDeviceStatus::Current();
    AnalyticsValue props = AnalyticsValue::Object();
    props.Set("user_id", userId.value_or(""))
        .Set("local_id", sessionLocalId)
        .Set("game_play_time_stamp", timestamp)
        .Set("avg_rendering_fps", metrics.averageRenderingFPS)
        .Set("min_rendering_fps", metrics.minRenderingFPS)
        .Set("max_rendering_fps", metrics.maxRenderingFPS)
        .Set("avg_detection_fps", metrics.averageDetectionFPS)
        .Set("min_detection_fps", metrics.minDetectionFPS)
        .Set("max_detection_fps", metrics.maxDetectionFPS)
        .Set("video_frame_width", metrics.frameWidth)
        .Set("video_frame_height", metrics.frameHeight)
        .Set("allocated_memory", metrics.allocatedRam)
        .Set("reserved_memory", metrics.reservedRam)
        .Set("mono_memory", metrics.managedRam)
        .Set("battery_status", platform::ToString(device.batteryStatus()))
        .Set("network_status", platform::ToString(device.reachability()));
    props.Merge(game.analyticsProperties());
    props.Set("thermal_state", platform::ToString(device.thermalState())).Set("is_save_mode", device.isPowerSaveMode());
    TrackEvent("game_play_stats", std::move(props));
}

void AnalyticsManager::FailedToSaveRecording(const std::string& path, const std::string& message) {
    TrackEvent("failed_to_save_recording", AnalyticsValue::Object().Set("path", path).Set("message", message));
}

// The game is reported by the name GameIdMethods gives, not by its enumerator number.
void AnalyticsManager::TrackMetagameEndedEarly(GameId gameId) {
    TrackEvent("metagame_ended_early", AnalyticsValue::Object().Set("game_id", GameIdMethods::Name(gameId)));
}

void AnalyticsManager::SessionFileManagerStats(int uploadFilesCount, int64_t uploadFilesTotalBytes, int cacheFilesCount,
                                               int64_t cacheFilesTotalBytes, int tempFilesCount,
                                               int64_t tempFilesTotalBytes) {
    // Upload files alone decide whether the event is sent: 0 upload files with 5 cache files sends
    // nothing, while 1 upload file sends all six figures, zeros included.
    if (uploadFilesCount == 0) return;
    TrackEvent("local_session_files_stats", AnalyticsValue::Object()
                                                .Set("upload_files_count", uploadFilesCount)
                                                .Set("upload_files_total_bytes", uploadFilesTotalBytes)
                                                .Set("cache_files_count", cacheFilesCount)
                                                .Set("cache_files_total_bytes", cacheFilesTotalBytes)
                                                .Set("temp_files_count", tempFilesCount)
                                                .Set("temp_files_total_bytes", tempFilesTotalBytes));
}

// Only the two final states are reported, so this can be called on each state change without an
// event for the steps in between.
void AnalyticsManager::TrackUploadTaskStatus(const UploadTask& task) {
    // Read once into a local, so the state that passes the test is also the one reported, even if
    // the task moves on meanwhile.
    UploadTask::State state = task.state.Value();
    if (state != UploadTask::State::Succeeded && state != UploadTask::State::Failed) return;
    TrackEvent("upload_task", AnalyticsValue::Object().Set("task_id", task.id).Set("state", UploadTask::ToString(state)));
}

// Can run on the upload queue's thread. The durations source is then called on that thread too,
// because TrackEvent calls its copy directly; only the copying is guarded by the mutex.
void AnalyticsManager::FailedUploadTask(const std::string& taskId, const std::string& message) {
    TrackEvent("failed_upload_task", AnalyticsValue::Object().Set("task_id", taskId).Set("message", message));
}

void AnalyticsManager::TrackStartVideoSharing(const ActivityBase& game, bool isPersonalBest) {
    TrackWithGame("start_video_sharing", AnalyticsValue::Object().Set("is_personal_best", isPersonalBest), game);
}

// Every outcome is reported, with the result as text, but only Shared goes on to the export
// conversion.
void AnalyticsManager::TrackCompleteVideoSharing(const ActivityBase& game, bool isPersonalBest, ShareOutcome shareResult,
                                                 const std::string& shareTarget) {
    TrackWithGame("complete_video_sharing",
                  AnalyticsValue::Object()
                      .Set("is_personal_best", isPersonalBest)
                      .Set("share_result", ToString(shareResult))
                      .Set("share_target", shareTarget),
                  game);
    // Only a video that actually left the app counts as exported.
    if (shareResult == ShareOutcome::Shared) SendExportVideoIfFirst();
}

// Saving to the device is reported under the same event name as sharing. A change to the property
// names here has to be matched in TrackCompleteVideoSharing, or the two forms of
// complete_video_sharing drift apart.
void AnalyticsManager::TrackCompleteVideoSaving(const ActivityBase& game, bool isPersonalBest, bool succeeded) {
    // The Android test comes first and wins; the iOS test is reached only when it is false.
    const char* target = PlatformUtils::isAndroid ? "com.google.android.SaveToCamera"
                         : PlatformUtils::isIos   ? "com.apple.UIKit.activity.SaveToCameraRoll"
                                                  : "";
    TrackWithGame("complete_video_sharing",
                  AnalyticsValue::Object()
                      .Set("is_personal_best", isPersonalBest)
                      .Set("share_result", succeeded ? "Shared" : "NotShared")
                      .Set("share_target", target),
                  game);
    // Uses the same stored flag as sharing. A user who first saves a video and later shares one
    // triggers EXPORT_VIDEO once, at the save.
    if (succeeded) SendExportVideoIfFirst();
}

void AnalyticsManager::TrackCollageExportViewed() { TrackEvent("view_collage_export"); }

// The outcome arrives as text, not as a bool, and is passed on as given. A missing target is sent
// as "unknown", so the key is present in each event. Both keys are in camel case, and a query has
// to spell them that way.
void AnalyticsManager::TrackCollageExportSharePressed(const std::string& sharedSuccessfully,
                                                      const std::optional<std::string>& shareTarget) {
    TrackEvent("share_collage_export", AnalyticsValue::Object()
                                           .Set("sharedSuccessfully", sharedSuccessfully)
                                           .Set("shareTarget", shareTarget.value_or("unknown")));
}

void AnalyticsManager::TrackTapDownloadVideoHighlightButton() { TrackEvent("attempt_to_download_highlight_video"); }

void AnalyticsManager::TrackTapDownloadAllRawVideosButton() { TrackEvent("download_raw_videos"); }

void AnalyticsManager::TrackDownloadAllRawVideosSucceeded(int numberOfVideos, int totalVideoSize) {
    TrackEvent("download_raw_videos_succeeded",
               AnalyticsValue::Object().Set("number_of_videos", numberOfVideos).Set("total_video_size", totalVideoSize));
}

void AnalyticsManager::TrackDownloadAllRawVideosFailed(const std::string& reason) {
    TrackEvent("download_raw_videos_failed", AnalyticsValue::Object().Set("reason", reason));
}

void AnalyticsManager::TrackTapVideoPrivacyButton() { TrackEvent("tap_video_export_privacy"); }

// The session's local id is sent here as session_id, whereas the recording events use local_id.
// Joining the two means matching different keys.
void AnalyticsManager::TrackDeleteVideoPrompt(GameId gameId, const std::string& sessionLocalId) {
    TrackEvent("delete_video",
               AnalyticsValue::Object().Set("session_id", sessionLocalId).Set("game_id", GameIdMethods::Name(gameId)));
}

// The attempt, start, completed and failed events carry the same key property, which is what ties
// the steps of one scene's download together.
void AnalyticsManager::TrackAttemptSceneDownload(const std::string& key) {
    TrackEvent("addressable_attempt_scene_download", AnalyticsValue::Object().Set("key", key));
}

void AnalyticsManager::TrackStartSceneDownload(const std::string& key, double downloadSizeInMB,
                                               double totalSpaceNeededInMB, double availableSpaceInMB) {
    TrackEvent("addressable_start_scene_download", AnalyticsValue::Object()
                                                       .Set("key", key)
                                                       .Set("download_size_in_mb", downloadSizeInMB)
                                                       .Set("total_space_needed_in_mb", totalSpaceNeededInMB)
                                                       .Set("available_space_in_mb", availableSpaceInMB));
}

// Repeats the two sizes from the start event and adds the elapsed seconds; the available space is
// sent only at the start.
void AnalyticsManager::TrackSceneDownloadCompleted(const std::string& key, double downloadSizeInMB,
                                                   double totalSpaceNeededInMB, int timeInSecond) {
    TrackEvent("addressable_scene_download_completed", AnalyticsValue::Object()
                                                           .Set("key", key)
                                                           .Set("download_size_in_mb", downloadSizeInMB)
                                                           .Set("total_space_needed_in_mb", totalSpaceNeededInMB)
                                                           .Set("time_in_second", timeInSecond));
}

// A download can fail before its sizes or time are known, so absent values are left out instead of
// being sent as zero. A call with key "a", no exception and a size of 12.5 sends just key and
// download_size_in_mb.
void AnalyticsManager::TrackSceneDownloadFailed(const std::string& key, const std::optional<std::string>& exception,
                                                std::optional<double> downloadSizeInMB,
                                                std::optional<double> totalSpaceNeededInMB,
                                                std::optional<int> timeInSecond) {
    AnalyticsValue props = AnalyticsValue::Object();
    props.Set("key", key);
    if (exception) props.Set("exception", *exception);
    if (downloadSizeInMB) props.Set("download_size_in_mb", *downloadSizeInMB);
    if (totalSpaceNeededInMB) props.Set("total_space_needed_in_mb", *totalSpaceNeededInMB);
    if (timeInSecond) props.Set("time_in_second", *timeInSecond);
    TrackEvent("addressable_scene_download_failed", std::move(props));
}

void AnalyticsManager::TrackPoseDetectionSpeedTestStart() { TrackEvent("pose_detection_test_start"); }

// Values 0 to 4 index the table, so 2 gives "CPU". Others come back as their number, 7 as "7" and
// -1 as "-1", which keeps an unknown processor reportable. The order of the names and the upper
// bound must change together with the processor numbering.
std::string AnalyticsManager::ProcessorTypeName(int32_t processorType) {
    static const char* names[] = {"GPU", "NNAPI", "CPU", "HEXAGON", "RKNN"};
    return processorType >= 0 && processorType <= 4 ? names[processorType] : std::to_string(processorType);
}

// Flattens the benchmark into one event. Each result becomes a key built from processor and model:
// processor 0 with model "m" gives "GPU.m.average_fps". Two results with the same processor and
// model therefore map to the same key.
void AnalyticsManager::TrackPoseDetectionSpeedTestResults(const std::vector<Lumo::PoseDetectionTestResult>& results,
                                                          const std::optional<Lumo::PoseDetectionTestResult>& preferredResult,
                                                          const Lumo::PoseDetectionTestResult& selectedResult,
                                                          int64_t elapsedMilliseconds) {
    AnalyticsValue props = AnalyticsValue::Object();
    for (const auto& result : results)
        props.Set(ProcessorTypeName(result.processorType) + "." + result.modelName + ".average_fps", result.averageFPS);
    // Writes three keys under the given prefix. It holds props by reference, so it must be used
    // before props is moved into TrackEvent.
    auto describe = [&props](const std::string& prefix, const Lumo::PoseDetectionTestResult& result) {
        props.Set(prefix + ".model_name", result.modelName)
            .Set(prefix + ".processor_type", ProcessorTypeName(result.processorType))
            .Set(prefix + ".average_fps", result.averageFPS);
    };
    // Without a preferred result its three keys are missing from the event; the selected result is
    // required and is always described.
    if (preferredResult) describe("preferred_result", *preferredResult);
    describe("selected_result", selectedResult);
    props.Set("elapsed_milliseconds", elapsedMilliseconds);
    TrackEvent("pose_detection_test_results", std::move(props));
}

// The two values are not compared, so a call with equal names still sends a change event. The
// caller decides when a change has happened.
void AnalyticsManager::TrackPoseDetectionModelUpdate(const std::string& from, const std::string& to) {
    TrackEvent("pose_detection_model_change", AnalyticsValue::Object().Set("from", from).Set("to", to));
}

void AnalyticsManager::TrackPoseDetectionProcessorUpdate(const std::string& from, const std::string& to) {
    TrackEvent("pose_detection_processor_change", AnalyticsValue::Object().Set("from", from).Set("to", to));
}

void AnalyticsManager::FirstAppOpen() { TrackEvent("first_app_open"); }

void AnalyticsManager::StartOnBoarding(int isOnboarded) {
    TrackEvent("start_onboarding", AnalyticsValue::Object().Set("is_onboarded", isOnboarded));
}

// The event goes out before the identity changes, as in CreateAccount, but no alias is made.
// Without an id the event is still sent and the current identity stays in place.
void AnalyticsManager::LogIn(const std::optional<std::string>& userId) {
    TrackEvent("log_in", AnalyticsValue::Object().Set("user_id", userId.value_or("")));
    if (userId) UpdateUserIdentity(*userId);
}

// Here the id is mandatory, so the identity switch follows each time unless sending the event
// throws.
void AnalyticsManager::UserChange(const std::string& userId) {
    TrackEvent("user_change", AnalyticsValue::Object().Set("user_id", userId));
    UpdateUserIdentity(userId);
}

void AnalyticsManager::FailedToCreateUser() { TrackEvent("failed_to_create_user"); }

void AnalyticsManager::UseWithNoCurrentUser() { TrackEvent("use_with_no_current_user"); }

void AnalyticsManager::VisitNotificationsScreen(bool didSkip) {
    TrackEvent("visit_notifications_screen", AnalyticsValue::Object().Set("did_skip", didSkip));
}

void AnalyticsManager::ShowNotificationsPrompt(bool didAccept) {
    TrackEvent("notification_prompt", AnalyticsValue::Object().Set("accepted", didAccept));
}

// The order matters: log_out is tracked while the user's identity is still in place, and Flush is
// requested before Clear and Reset discard state. Only the product service is handled here; the
// engagement service receives the log_out event and nothing more.
void AnalyticsManager::Logout() {
    TrackEvent("log_out");
    auto& product = platform::IProductAnalyticsService::Current();
    product.Flush();
    product.Clear();
    product.Reset();
}

// The checker contributes its own properties through IAnalyticsProperty, so this class needs no
// knowledge of what was found incompatible.
void AnalyticsManager::TrackShowDeviceIncompatiblePrompt(const IAnalyticsProperty& checker, GameId gameId) {
    AnalyticsValue props = AnalyticsValue::Object();
    props.Set("game_id", GameIdMethods::Name(gameId));
    props.Merge(checker.analyticsProperties());
    TrackEvent("show_device_incompatible_prompt", std::move(props));
}

void AnalyticsManager::TrackDeviceIncompatiblePromptAction(const IAnalyticsProperty& checker, GameId gameId,
                                                           DeviceIncompatiblePromptAction action) {
    AnalyticsValue props = AnalyticsValue::Object();
    props.Set("game_id", GameIdMethods::Name(gameId))
        .Set("action", action == DeviceIncompatiblePromptAction::Ok ? "Ok" : "Details");
    props.Merge(checker.analyticsProperties());
    TrackEvent("device_incompatible_prompt_action", std::move(props));
}

void AnalyticsManager::TrackDisagreeChinaPrivacyPolicy() { TrackEvent("disagree_on_china_privacy_policy"); }

void AnalyticsManager::TrackTapAgreeOnChinaPrivacyPolicy() { TrackEvent("agree_on_china_privacy_policy"); }

// Reports to the product, engagement and attribution services. No stored flag limits it, so each
// call sends again and the caller has to ensure it happens once. An exception from TrackEvent
// keeps the attribution event from being sent.
void AnalyticsManager::TrackHighEngagement7d() {
    TrackEvent("high_1wk_engagement");
    TrackAttributionEvent("HIGH_1WK_ENGAGEMENT");
}

// Works like the seven-day variant; the 14 days of the method name appear as 2wk in both event
// names.
void AnalyticsManager::TrackHighEngagement14d() {
    TrackEvent("high_2wk_engagement");
    TrackAttributionEvent("HIGH_2WK_ENGAGEMENT");
}

void AnalyticsManager::TrackSceneDownloadNotEnoughSpaceAlert(const std::string& key) {
    TrackEvent("addressable_scene_not_enough_space_alert", AnalyticsValue::Object().Set("key", key));
}

// Sent in addition to the alert event. The shared key links the choice to the alert, and the
// action text is passed on unchecked.
void AnalyticsManager::TrackSceneDownloadNotEnoughSpaceAlertAction(const std::string& key, const std::string& action) {
    TrackEvent("addressable_scene_not_enough_space_alert_action",
               AnalyticsValue::Object().Set("key", key).Set("action", action));
}

void AnalyticsManager::TrackRemoveAddressableSceneCacheAlert(const std::string& key) {
    TrackEvent("addressable_scene_remove_cache_alert", AnalyticsValue::Object().Set("key", key));
}

void AnalyticsManager::TrackRemoveAddressableSceneCacheAlertAction(const std::string& key, const std::string& action) {
    TrackEvent("addressable_scene_remove_cache_alert_action",
               AnalyticsValue::Object().Set("key", key).Set("action", action));
}

// Marks the user, not a single event: the value goes to the product service's people properties
// and to the engagement attributes. It is only ever set to true here.
void AnalyticsManager::SetUserPropertiesForChinaAPKBuild() {
    PeopleSetMirrored(AnalyticsValue::Object().Set("china_apk", true));
}

// Uses a key of its own, so it can be set beside china_apk without replacing it.
void AnalyticsManager::SetUserPropertiesForAppInChinaAPKBuild() {
    PeopleSetMirrored(AnalyticsValue::Object().Set("app_in_china_apk", true));
}
