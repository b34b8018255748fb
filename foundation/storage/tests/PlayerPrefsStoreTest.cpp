/*
 * Tests the preference accessors from two sides: through PlayerPrefsStore and through `prefs`, the
 * raw store. This pins the stored keys and texts as well as the returned values, since data saved
 * earlier depends on them. The `log` member separates failures that must be reported from those
 * that must stay silent.
 */
#include "StoreFixture.h"

#include "foundation/config/GlobalConfig.h"

#include <functional>

namespace {

using Fizzmoor::Common::GameId;
using PlayerPrefsStoreTest = StoreFixture;

// Pairs a flag's accessors with its stored key. The key is spelled out instead of taken from
// PlayerPrefsStore::Key, so a changed constant makes the test fail.
struct FlagCase {
    const char* key;
    std::function<bool()> get;
    std::function<void(bool)> set;
};

// A new flag is covered once it has a row here. saveSession has no row because a missing value
// reads as on there.
std::vector<FlagCase> Flags() {
    using P = PlayerPrefsStore;
    return {
        {"hasActivated", P::hasActivated, P::SetHasActivated},
        {"hasFirstActivity", P::hasFirstActivity, P::SetHasFirstActivity},
        {"hasExportedVideo", P::hasExportedVideo, P::SetHasExportedVideo},
        {"showGameMetadata", P::showGameMetadata, P::SetShowGameMetadata},
        {"hasShownSaveVideoTooltip", P::hasShownSaveVideoTooltip, P::SetHasShownSaveVideoTooltip},
        {"hasShownHXCSurvey", P::hasShownHxcSurvey, P::SetHasShownHxcSurvey},
        {"canAccessBazaarParty", P::canAccessBazaarParty, P::SetCanAccessBazaarParty},
        {"shownBazaarPartyOnboardingDialogue", P::shownBazaarPartyOnboardingDialogue, P::SetShownBazaarPartyOnboardingDialogue},
        {"shownFirstTimeSetupInstruction", P::shownFirstTimeSetupInstruction, P::SetShownFirstTimeSetupInstruction},
        {"agreedOnChinaPrivacyPolicy", P::agreedOnChinaPrivacyPolicy, P::SetAgreedOnChinaPrivacyPolicy},
        {"hasHighEngagement7d", P::hasHighEngagement7d, P::SetHasHighEngagement7d},
        {"hasHighEngagement14d", P::hasHighEngagement14d, P::SetHasHighEngagement14d},
    };
}

TEST_F(PlayerPrefsStoreTest, FlagsReadFalseWhenMissingOrNotOneAndStoreOneOrZero) {
    for (const FlagCase& flag : Flags()) {
        EXPECT_FALSE(flag.get()) << flag.key << " on a fresh store";
        // 2 tells a comparison with 1 from a test for nonzero.
        prefs->SetInt(flag.key, 2);
        EXPECT_FALSE(flag.get()) << flag.key << " holding 2";
        flag.set(true);
        // The default of -1 is neither stored form, so a setter that wrote nothing, or wrote under
        // another key, would show up.
        EXPECT_EQ(prefs->GetInt(flag.key, -1), 1) << flag.key;
        EXPECT_TRUE(flag.get()) << flag.key;
        flag.set(false);
        EXPECT_EQ(prefs->GetInt(flag.key, -1), 0) << flag.key;
    }
}

TEST_F(PlayerPrefsStoreTest, FreshStoreDefaults) {
    // The source is process-wide, so it is set here to keep the result independent of what another
    // test left behind.
    PlayerPrefsStore::SetSelectedLocaleSource([] { return std::string("en"); });
    // The missing choice alone would read as on; the switch makes this false.
    EXPECT_FALSE(PlayerPrefsStore::saveSession()) << "the build switch is off";
    EXPECT_EQ(PlayerPrefsStore::selectedBestOfNRound(), 0);
    EXPECT_EQ(PlayerPrefsStore::shouldShowBazaarPartyBetaSurvey(), 0);
    EXPECT_TRUE(PlayerPrefsStore::playedBazaarPartyMiniGameIds().empty());
    EXPECT_TRUE(PlayerPrefsStore::adaptiveQualitySettings().empty());
    EXPECT_TRUE(PlayerPrefsStore::flexiblePlayerSettings().empty());
    EXPECT_FALSE(PlayerPrefsStore::poseDetectionTestResultToSelect().has_value());
    EXPECT_EQ(PlayerPrefsStore::selectedLocale(), "en");
    EXPECT_FALSE(PlayerPrefsStore::shownNativePushNotificationAlertFromTeaser());
    EXPECT_EQ(PlayerPrefsStore::GetLastPlayedGameVersion(GameId::CopyCat), 0);
}

TEST_F(PlayerPrefsStoreTest, SaveSessionNeedsTheUserChoiceAndTheBuildSwitch) {
    // Turned on first, so that the next results depend on the stored choice alone. The last step
    // turns it off with the choice still on, which shows that neither is enough by itself.
    GlobalConfig::enableSessionSaving = true;
    EXPECT_TRUE(PlayerPrefsStore::saveSession()) << "missing reads as on";
    PlayerPrefsStore::SetSaveSession(false);
    EXPECT_FALSE(PlayerPrefsStore::saveSession());
    EXPECT_EQ(prefs->GetInt("saveSession", -1), 0);
    PlayerPrefsStore::SetSaveSession(true);
    EXPECT_TRUE(PlayerPrefsStore::saveSession());
    GlobalConfig::enableSessionSaving = false;
    EXPECT_FALSE(PlayerPrefsStore::saveSession());
}

TEST_F(PlayerPrefsStoreTest, SeedIsDrawnOnceAndRedrawnAfterStoringZero) {
    float seed = PlayerPrefsStore::userSeed();
    // Zero would read as "not drawn yet", so a draw has to lie above it.
    EXPECT_GT(seed, 0.0f);
    EXPECT_LE(seed, 1.0f);
    // Read from the raw store to show that the draw was saved, not just returned.
    EXPECT_FLOAT_EQ(prefs->GetFloat("playerSeed", -1), seed);
    EXPECT_FLOAT_EQ(PlayerPrefsStore::userSeed(), seed);
    PlayerPrefsStore::SetUserSeed(0.0f);
    float redrawn = PlayerPrefsStore::userSeed();
    EXPECT_GT(redrawn, 0.0f);
    // Compared with the stored value and not with the first seed, because two draws may be equal.
    EXPECT_FLOAT_EQ(prefs->GetFloat("playerSeed", -1), redrawn);
}

TEST_F(PlayerPrefsStoreTest, JsonAccessorsUseGameIdNamesAndSurviveMalformedText) {
    PlayerPrefsStore::SetFlexiblePlayerSettings({{GameId::CopyCat, 2}});
    // The exact text matters: the game's name is the member name, not its number.
    EXPECT_EQ(prefs->GetString("flexiblePlayerPreference"), R"({"CopyCat":2})");
    EXPECT_EQ(PlayerPrefsStore::flexiblePlayerSettings().at(GameId::CopyCat), 2);
    PlayerPrefsStore::SetPlayedBazaarPartyMiniGameIds({"NailedIt", "CopyCat"});
    EXPECT_EQ(prefs->GetString("playedBazaarPartyMiniGameIds"), R"(["NailedIt","CopyCat"])");
    PlayerPrefsStore::SetPlayedGameVersion(GameId::Archery, 3);
    EXPECT_EQ(PlayerPrefsStore::GetLastPlayedGameVersion(GameId::Archery), 3);

    // One unreadable stored text and a check that its accessor falls back to the default.
    struct Case {
        const char* key;
        const char* text;
        std::function<bool()> readsDefault;
    };
    // The texts fail at different steps: "{oops" and "[1," in the parser, NoSuchGame at the name
    // lookup, 7 at the object check, and modelName 3 at the conversion to text.
    const Case cases[] = {
        {"flexiblePlayerPreference", "{oops", [] { return PlayerPrefsStore::flexiblePlayerSettings().empty(); }},
        {"flexiblePlayerPreference", R"({"NoSuchGame":1})", [] { return PlayerPrefsStore::flexiblePlayerSettings().empty(); }},
        {"playedBazaarPartyMiniGameIds", "[1,", [] { return PlayerPrefsStore::playedBazaarPartyMiniGameIds().empty(); }},
        {"lastPlayedGameVersions", "7", [] { return PlayerPrefsStore::LastPlayedGameVersions().empty(); }},
        {"poseDetectionTestResultToSelect", R"({"modelName":3})",
         [] { return !PlayerPrefsStore::poseDetectionTestResultToSelect().has_value(); }},
    };
    for (const Case& c : cases) {
        prefs->SetString(c.key, c.text);
        // Cleared for each case, since two cases share a key and the first one's error line would
        // otherwise satisfy the second.
        log.Clear();
        EXPECT_TRUE(c.readsDefault()) << c.key << " = " << c.text;
        EXPECT_TRUE(log.Contains(c.key)) << "the unreadable value is reported";
        // Reading must neither delete nor overwrite the text it could not use.
        EXPECT_EQ(prefs->GetString(c.key), c.text) << "left for inspection";
    }
}

TEST_F(PlayerPrefsStoreTest, AdaptiveQualityStatesRecoverSilently) {
    PlayerPrefsStore::SetAdaptiveQualitySettings({{GameId::NailedIt, {2, 5, 7}}});
    // Pins the order of the three numbers, which the stored text does not name.
    EXPECT_EQ(prefs->GetString("adaptiveQualitySettings"), R"({"NailedIt":[2,5,7]})");
    EXPECT_EQ(PlayerPrefsStore::adaptiveQualitySettings().at(GameId::NailedIt), (AdaptiveQualityState{2, 5, 7}));
    // A short array is still an array, so the game stays in the map with zeros instead of the map
    // coming back empty.
    prefs->SetString("adaptiveQualitySettings", R"({"NailedIt":[3]})");
    EXPECT_EQ(PlayerPrefsStore::adaptiveQualitySettings().at(GameId::NailedIt), (AdaptiveQualityState{0, 0, 0}));
    prefs->SetString("adaptiveQualitySettings", "not json");
    // Cleared so that the empty log checked below speaks for this read alone.
    log.Clear();
    EXPECT_TRUE(PlayerPrefsStore::adaptiveQualitySettings().empty());
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(PlayerPrefsStoreTest, PoseTestResultRoundTripsAndNoneDeletesTheKey) {
    Lumo::PoseDetectionTestResult result{"posenet_mobile", 27.5, 2};
    PlayerPrefsStore::SetPoseDetectionTestResultToSelect(result);
    // Compares all three fields at once through the defaulted operator==.
    EXPECT_EQ(PlayerPrefsStore::poseDetectionTestResultToSelect(), result);
    PlayerPrefsStore::SetPoseDetectionTestResultToSelect(std::nullopt);
    // An empty getter result would not prove this, as unreadable text gives the same; the raw key
    // has to be gone.
    EXPECT_FALSE(prefs->HasKey("poseDetectionTestResultToSelect"));
}

TEST_F(PlayerPrefsStoreTest, TextKeysAndSelectedLocale) {
    // "ja" differs from the built-in "en", so the next line proves that the source was asked.
    PlayerPrefsStore::SetSelectedLocaleSource([] { return std::string("ja"); });
    EXPECT_EQ(PlayerPrefsStore::selectedLocale(), "ja");
    PlayerPrefsStore::SetSelectedLocale("zh-Hans");
    EXPECT_EQ(prefs->GetString("selected-locale"), "zh-Hans");
    // The source still answers "ja" at this point, so the stored code is shown to win.
    EXPECT_EQ(PlayerPrefsStore::selectedLocale(), "zh-Hans");
    PlayerPrefsStore::SetShownNativePushNotificationAlertFromTeaser(true);
    // Stored as capitalised text, not as the 1 used by the int flags.
    EXPECT_EQ(prefs->GetString("shownNativePushNotificationAlertFromTeaser"), "True");
    PlayerPrefsStore::SetSelectedBestOfNRound(5);
    EXPECT_EQ(prefs->GetInt("selectedBestOfNRound", 0), 5);
}

}  // namespace
