/*
 * Lets callers name a setting and get a C++ type, while the stored form stays behind the
 * accessors. All methods are static, and the class itself holds no data. Getters return copies, so
 * changing a returned map or list alters nothing stored until it is given to the matching setter.
 * The accessors work without any setup; UseStore and SetSelectedLocaleSource only redirect where
 * later reads get their values.
 */
#pragma once

#include "engine/storage/PreferenceStore.h"
#include "foundation/storage/AdaptiveQualityState.h"
#include "foundation/storage/PoseDetectionTestResult.h"
#include "foundation/util/GameId.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Typed accessors over the preference store; the only reader and writer of its keys. Flags are
// ints (1 is true, anything else false); maps and lists are JSON text. Every setter writes through
// at once. A stored JSON text that cannot be read gives the accessor's default and an error line;
// the text is left as it is.
class PlayerPrefsStore {
public:
    using GameId = Fizzmoor::Common::GameId;

    // The names under which values are stored. Changing one of these texts makes values saved
    // under the old text unreachable, while renaming a constant is harmless to stored data. The
    // list is not complete: the locale and several flags use literals in the implementation.
    struct Key {
        static constexpr const char* poseDetectionTestResultToSelect = "poseDetectionTestResultToSelect";
        static constexpr const char* shownNativePushNotificationAlertFromTeaser = "shownNativePushNotificationAlertFromTeaser";
        // Used by flexiblePlayerSettings, whose name differs from the stored key.
        static constexpr const char* flexiblePlayerPreference = "flexiblePlayerPreference";
        static constexpr const char* lastPlayedGameVersions = "lastPlayedGameVersions";
        static constexpr const char* adaptiveQualitySettings = "adaptiveQualitySettings";
        static constexpr const char* showGameMetadata = "showGameMetadata";
        // The stored text differs from the constant's name; a tool or test that reads the raw
        // store must ask for "playerSeed".
        static constexpr const char* userSeed = "playerSeed";
        static constexpr const char* addressableDefaultBucketPath = "addressableDefaultBucketPath";
        static constexpr const char* canAccessBazaarParty = "canAccessBazaarParty";
        static constexpr const char* shouldShowBazaarPartyBetaSurvey = "shouldShowBazaarPartyBetaSurvey";
        static constexpr const char* shownBazaarPartyOnboardingDialogue = "shownBazaarPartyOnboardingDialogue";
        static constexpr const char* playedBazaarPartyMiniGameIds = "playedBazaarPartyMiniGameIds";
        static constexpr const char* shownFirstTimeSetupInstruction = "shownFirstTimeSetupInstruction";
        static constexpr const char* saveSession = "saveSession";
        static constexpr const char* hasActivated = "hasActivated";
        static constexpr const char* selectedBestOfNRound = "selectedBestOfNRound";
        static constexpr const char* photonBestRegionSummary = "photonBestRegionSummary";
    };

    // The store behind the accessors: the app's preference store unless a test sets another.
    static engine::PreferenceStore& store();
    // The pointer is not owned and must stay valid while it is set. Null returns to the app's
    // store.
    static void UseStore(engine::PreferenceStore* store);
    // The localisation system's selected locale code, for selectedLocale when nothing is stored.
    static void SetSelectedLocaleSource(std::function<std::string()> source);

    // Drawn once per installation in [0, 1]; a stored 0 draws again.
    static float userSeed();
    // The range is not checked: a nonzero seed outside [0, 1] is stored and returned as given.
    static void SetUserSeed(float seed);
    // The user's choice (missing reads as on) and the build-wide switch.
    static bool saveSession();
    // Sets the user's part only; with the build switch off, saveSession() stays false even after
    // storing true.
    static void SetSaveSession(bool value);
    // Gives the configured gcs path when nothing is stored.
    static std::string addressableDefaultBucketPath();
    static void SetAddressableDefaultBucketPath(const std::string& path);
    // Stores the other of the two configured paths and logs the change. Starting from gcs, two
    // calls lead to oss and back to gcs.
    static void ToggleAddressableDefaultBucketPath();

    static bool hasActivated();
    static void SetHasActivated(bool value);
    static bool hasFirstActivity();
    static void SetHasFirstActivity(bool value);
    static bool hasExportedVideo();
    static void SetHasExportedVideo(bool value);
    static bool showGameMetadata();
    static void SetShowGameMetadata(bool value);
    static bool hasShownSaveVideoTooltip();
    static void SetHasShownSaveVideoTooltip(bool value);
    static bool hasShownHxcSurvey();
    static void SetHasShownHxcSurvey(bool value);
    static bool canAccessBazaarParty();
    static void SetCanAccessBazaarParty(bool value);
    // 0 when nothing is stored; neither this nor the setter checks a range.
    static int selectedBestOfNRound();
    static void SetSelectedBestOfNRound(int value);
    static int shouldShowBazaarPartyBetaSurvey();
    static void SetShouldShowBazaarPartyBetaSurvey(int value);
    static bool shownBazaarPartyOnboardingDialogue();
    static void SetShownBazaarPartyOnboardingDialogue(bool value);
    static bool shownFirstTimeSetupInstruction();
    static void SetShownFirstTimeSetupInstruction(bool value);
    static bool agreedOnChinaPrivacyPolicy();
    static void SetAgreedOnChinaPrivacyPolicy(bool value);
    static bool hasHighEngagement7d();
    static void SetHasHighEngagement7d(bool value);
    static bool hasHighEngagement14d();
    static void SetHasHighEngagement14d(bool value);
    // The stored code wins, then the source's answer, then "en".
    static std::string selectedLocale();
    static void SetSelectedLocale(const std::string& code);
    static bool shownNativePushNotificationAlertFromTeaser();
    static void SetShownNativePushNotificationAlertFromTeaser(bool value);
    static std::string photonBestRegionSummary();
    static void SetPhotonBestRegionSummary(const std::string& value);

    // Empty both when nothing is stored and when the text cannot be read; only the second case is
    // logged.
    static std::optional<Lumo::PoseDetectionTestResult> poseDetectionTestResultToSelect();
    // nullopt deletes the key instead of storing an empty value.
    static void SetPoseDetectionTestResultToSelect(const std::optional<Lumo::PoseDetectionTestResult>& result);
    // All or nothing: one bad entry gives an empty map.
    static std::map<GameId, int> flexiblePlayerSettings();
    // Replaces the stored map. To change one game, read the map, change the entry and set the
    // whole map again.
    static void SetFlexiblePlayerSettings(const std::map<GameId, int>& settings);
    // Ids are plain text here, not GameId, so unknown names are accepted, and order and duplicates
    // are kept.
    static std::vector<std::string> playedBazaarPartyMiniGameIds();
    static void SetPlayedBazaarPartyMiniGameIds(const std::vector<std::string>& ids);
    // Unlike the other JSON accessors, this one gives no error line for text it cannot read.
    static std::map<GameId, AdaptiveQualityState> adaptiveQualitySettings();
    static void SetAdaptiveQualitySettings(const std::map<GameId, AdaptiveQualityState>& settings);
    static std::map<GameId, int> LastPlayedGameVersions();
    static void SetLastPlayedGameVersions(const std::map<GameId, int>& versions);
    // 0 for a game that has no entry.
    static int GetLastPlayedGameVersion(GameId gameId);
    // Updates one entry of the stored map and keeps the other readable ones.
    static void SetPlayedGameVersion(GameId gameId, int version);

private:
    // Private, so callers cannot pass raw keys past the named accessors.
    static bool GetFlag(const char* key);
    static void SetFlag(const char* key, bool value);
};
