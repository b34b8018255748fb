#pragma once

#include "foundation/analytics/ActivityBase.h"
#include "foundation/analytics/AnalyticsValue.h"
#include "foundation/analytics/GamePlayMetrics.h"
#include "foundation/analytics/Session.h"
#include "foundation/analytics/ShareOutcome.h"
#include "foundation/analytics/UploadTask.h"
#include "foundation/storage/PoseDetectionTestResult.h"
#include "foundation/util/GameId.h"
#include "platform/devicestatus/IDeviceStatus.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The one door to the product-analytics, engagement and attribution services. Every operation runs
// synchronously on the caller's thread without a lock; callers use the main thread, except the
// upload queue's FailedUploadTask. Exceptions of the services or of a caller's property record
// reach the caller. Tokens and secrets are never part of a log line or of an event.
class AnalyticsManager {
public:
    using GameId = Fizzmoor::Common::GameId;

    enum class DeviceIncompatiblePromptAction { Ok = 0, Details = 1 };

    // Foreground milliseconds of the app-state component's stopwatches.
    struct AppDurations {
        int64_t appSessionDurationMs = 0;
        int64_t appStartDurationMs = 0;
    };

    // Lifetime. `shared` makes the instance on first use (not guarded; first used on the main
    // thread); ResetState drops it, once after the first scene has loaded.
    static AnalyticsManager& shared();
    static void ResetState();
    static bool HasInstance() { return instance != nullptr; }

    // What the facade reads of higher layers. The app-state component plugs in its stopwatches
    // (none while no component exists); the backend gateway its current user id.
    static void SetAppDurationsSource(std::function<std::optional<AppDurations>()> source);
    static void SetCurrentUserIdSource(std::function<std::optional<std::string>()> source);

    // Sending.
    void TrackEvent(const std::string& eventName, AnalyticsValue props = {});
    void TrackAttributionEvent(const std::string& eventName);
    static std::map<std::string, std::string> ToEngagementProperties(const AnalyticsValue& props);
    void SetEngagementAttributes(const AnalyticsValue& props);

    // People properties and identity.
    void SetUserProperties(AnalyticsValue props, bool setOnce);
    void SetUserPropertiesForProcessorType();
    void UpdateDevIdentity();
    // The locale's code and its member name ("English", "ChineseSimplified", ...).
    void SetUserSelectedLocale(const std::string& localeCode, const std::string& localeName);
    void CreateAccount(const std::optional<std::string>& userId, bool convertedFromOldUser);
    void UpdateUserIdentity(const std::string& userId);
    void OpenAttributionDeepLink(AnalyticsValue props);

    // Conversion events, each at most once per installation.
    void TrackPlayedAnyGameEventForAttribution();

    // App life and health.
    void TrackAppSession(int duration, const std::string& from);
    void TrackAppSessionNoMinDurationThreshold(std::optional<int> duration, const std::string& reason);
    void CrashDetection(AnalyticsValue props);
    void AppWasCrashed(AnalyticsValue props);
    void MainThreadBlocked(double staleTime);
    void TrackDeviceThermalStateChange(std::optional<platform::ThermalState> from, platform::ThermalState to,
                                       bool isSaveMode, const ActivityBase* activeGame);
    void TrackCameraPermission(const std::string& action);

    // Game setup and play sessions.
    void StartGameSetup(const ActivityBase& game);
    void CompleteGameSetup(const ActivityBase& game, float duration);
    void EndRecordingSetup(const ActivityBase& game, float duration, const std::string& localId,
                           const std::string& endCause);
    void StartRecordingGame(const ActivityBase& game);
    void EndRecordingGame(const ActivityBase& game, const Session* session, bool endedCompletely, int duration,
                          bool isRestart);
    void TrackGamePlayStats(const ActivityBase& game, const GamePlayMetrics& metrics, const std::string& timestamp,
                            const std::string& sessionLocalId);
    void FailedToSaveRecording(const std::string& path, const std::string& message);
    void TrackMetagameEndedEarly(GameId gameId);

    // Session files, uploads and videos.
    void SessionFileManagerStats(int uploadFilesCount, int64_t uploadFilesTotalBytes, int cacheFilesCount,
                                 int64_t cacheFilesTotalBytes, int tempFilesCount, int64_t tempFilesTotalBytes);
    void TrackUploadTaskStatus(const UploadTask& task);
    void FailedUploadTask(const std::string& taskId, const std::string& message);
    void TrackStartVideoSharing(const ActivityBase& game, bool isPersonalBest);
    void TrackCompleteVideoSharing(const ActivityBase& game, bool isPersonalBest, ShareOutcome shareResult,
                                   const std::string& shareTarget);
    void TrackCompleteVideoSaving(const ActivityBase& game, bool isPersonalBest, bool succeeded);
    void TrackCollageExportViewed();
    void TrackCollageExportSharePressed(const std::string& sharedSuccessfully, const std::optional<std::string>& shareTarget);
    void TrackTapDownloadVideoHighlightButton();
    void TrackTapDownloadAllRawVideosButton();
    void TrackDownloadAllRawVideosSucceeded(int numberOfVideos, int totalVideoSize);
    void TrackDownloadAllRawVideosFailed(const std::string& reason);
    void TrackTapVideoPrivacyButton();
    void TrackDeleteVideoPrompt(GameId gameId, const std::string& sessionLocalId);

    // Remote content downloads. `exception` is the error's full text form.
    void TrackAttemptSceneDownload(const std::string& key);
    void TrackStartSceneDownload(const std::string& key, double downloadSizeInMB, double totalSpaceNeededInMB,
                                 double availableSpaceInMB);
    void TrackSceneDownloadCompleted(const std::string& key, double downloadSizeInMB, double totalSpaceNeededInMB,
                                     int timeInSecond);
    void TrackSceneDownloadFailed(const std::string& key, const std::optional<std::string>& exception,
                                  std::optional<double> downloadSizeInMB = std::nullopt,
                                  std::optional<double> totalSpaceNeededInMB = std::nullopt,
                                  std::optional<int> timeInSecond = std::nullopt);

    // Device benchmark.
    void TrackPoseDetectionSpeedTestStart();
    void TrackPoseDetectionSpeedTestResults(const std::vector<Lumo::PoseDetectionTestResult>& results,
                                            const std::optional<Lumo::PoseDetectionTestResult>& preferredResult,
                                            const Lumo::PoseDetectionTestResult& selectedResult,
                                            int64_t elapsedMilliseconds);
    void TrackPoseDetectionModelUpdate(const std::string& from, const std::string& to);
    void TrackPoseDetectionProcessorUpdate(const std::string& from, const std::string& to);
    // The processor's text: "GPU", "NNAPI", "CPU", "HEXAGON", "RKNN".
    static std::string ProcessorTypeName(int32_t processorType);

    // Operations that no flow calls.
    void FirstAppOpen();
    void StartOnBoarding(int isOnboarded);
    void LogIn(const std::optional<std::string>& userId);
    void UserChange(const std::string& userId);
    void FailedToCreateUser();
    void UseWithNoCurrentUser();
    void VisitNotificationsScreen(bool didSkip);
    void ShowNotificationsPrompt(bool didAccept);
    void Logout();
    void TrackShowDeviceIncompatiblePrompt(const IAnalyticsProperty& checker, GameId gameId);
    void TrackDeviceIncompatiblePromptAction(const IAnalyticsProperty& checker, GameId gameId,
                                             DeviceIncompatiblePromptAction action);
    void TrackDisagreeChinaPrivacyPolicy();
    void TrackTapAgreeOnChinaPrivacyPolicy();
    void TrackHighEngagement7d();
    void TrackHighEngagement14d();
    void TrackSceneDownloadNotEnoughSpaceAlert(const std::string& key);
    void TrackSceneDownloadNotEnoughSpaceAlertAction(const std::string& key, const std::string& action);
    void TrackRemoveAddressableSceneCacheAlert(const std::string& key);
    void TrackRemoveAddressableSceneCacheAlertAction(const std::string& key, const std::string& action);
    void SetUserPropertiesForChinaAPKBuild();
    void SetUserPropertiesForAppInChinaAPKBuild();

    // Screens, settings and help.
    void VisitSettings();
    void DidTapWatchSetupVideo();
    void DidTapFAQs();
    void DidTapContactSupport();
    void TrackDeviceLocalePrompt(const std::string& locale);
    void VisitSettingsScreen();
    void TapContactUs();
    void TapQuit();
    void TapTvSetupTutorial();
    void VisitTVHelp();
    void DidTapTVHelpLearnMore();
    void DidTapSeeProducts();
    // Any TV product record with `productName` and `productLink`.
    template <class Product>
    void DidTapPurchaseProduct(const Product& product) {
        DidTapPurchaseProduct(product.productName, product.productLink);
    }
    void DidTapPurchaseProduct(const std::string& productName, const std::string& productLink);
    void TrackTVOptimalSetupInstructorDialog(const std::string& action);
    void TrackTVOptimalSetupEducation(const std::string& action);
    // The "shown" action of the TV setup instruction screen for its entry point.
    static std::string TVOptimalSetupEducationShownAction(int entryPoint);

    // Game instructions.
    void VisitGameInstructions(const ActivityBase& game);
    void DidTapInstructionsScreenRightArrow(const ActivityBase& game);
    void DidTapInstructionsScreenLeftArrow(const ActivityBase& game);

    // Surveys and e-mail.
    void TrackEmailRegistration(const std::string& email, const std::string& source, std::optional<GameId> gameId);
    void TrackStartSurvey(const std::string& surveyId, std::optional<GameId> gameId, int numOfQuestion);
    void TrackSkipSurvey(const std::string& surveyId, std::optional<GameId> gameId, bool hasStarted);
    void TrackCompleteSurvey(const std::string& surveyId, std::optional<GameId> gameId);
    // A text answer, or an array of texts for a multiple choice; any other answer is left out.
    void TrackAnswerSurveyQuestion(const std::string& questionId, const nlohmann::ordered_json& answer);

    // Match and landing.
    void TrackTappedMetagameWithConnectedDisplays(int numberOfDisplays);
    void TrackTappedPartyQuestionMark();
    void TrackTapRematchMetaGame(const ActivityBase& metaGame);
    void TrackTapExitMetaGame(const ActivityBase& metaGame);
    void UnlockMetaGame(const ActivityBase& metaGame);

    // Rating.
    void TrackRateUsShowMain();
    void TrackRateUsMainClose();
    void TrackRateUsMainSubmitRating(int rating);
    void TrackRateUsShowReview();
    void TrackRateUsReviewClose();
    void TrackRateUsReviewWrite();

    // Language.
    void TapSelectLocale(const std::string& localeIdentifierCode);

    AnalyticsManager();

private:
    void RegisterSuperProperties();
    void PeopleSetMirrored(AnalyticsValue props);
    void TrackWithGame(const std::string& eventName, AnalyticsValue props, const ActivityBase& game);
    void SendExportVideoIfFirst();
    static std::optional<std::string> CurrentUserId();

    static std::unique_ptr<AnalyticsManager> instance;
};
