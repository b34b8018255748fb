/*
 * Turns typed reads and writes into calls on a key-value preference store that holds ints, floats
 * and text. Each accessor goes through store(), so nothing is cached here and a store set with
 * UseStore serves the next call. Maps keyed by game pass through ReadGameMap and WriteGameMap,
 * which translate between GameId and its name; adaptive quality is the exception and has its own
 * silent parse on the way in. The mutex covers the two process-wide settings, the store pointer
 * and the locale source, just long enough to copy or replace them.
 */
#include "foundation/storage/PlayerPrefsStore.h"

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "foundation/config/GlobalConfig.h"
#include "foundation/logging/Logger.h"
#include "foundation/storage/RemoteContentBucketPaths.h"

#include <nlohmann/json.hpp>

#include <mutex>

using Fizzmoor::Common::GameId;
using Fizzmoor::Common::GameIdMethods;

namespace {

// Guards gPlayerPrefsStore and gLocaleSource. It is not recursive, so code that holds it must not
// call store().
std::mutex gMutex;
// Borrowed, not owned: the caller of UseStore keeps the object alive while it is set. Null selects
// the shared store.
engine::PreferenceStore* gPlayerPrefsStore = nullptr;
// Empty until a source is set; selectedLocale then falls back to "en".
std::function<std::string()> gLocaleSource;

// Only logs. The text stays stored, so each later read of it is reported again until a setter
// replaces it.
void ReportUnreadable(const char* key, const std::string& reason) {
    engine::LogError(std::string("PlayerPrefsStore: the stored value of \"") + key + "\" cannot be read (" + reason +
                     "); using the default and leaving the stored text as it is");
}

// A JSON object keyed by GameId member names; a member that names no game fails the whole read.
template <class V, class Convert>
std::map<GameId, V> ReadGameMap(const char* key, Convert convert) {
    std::string text = PlayerPrefsStore::store().GetString(key);
    std::map<GameId, V> out;
    // Empty text counts as nothing stored and gives an empty map without an error line.
    if (text.empty()) return out;
    try {
        nlohmann::json json = nlohmann::json::parse(text);
        // Valid JSON need not be a map: the text 7 parses without error and is rejected here.
        if (!json.is_object()) throw std::runtime_error("not a JSON object");
        for (const auto& [name, value] : json.items()) {
            std::optional<GameId> id = GameIdMethods::StringToGameId(name);
            // Thrown so that an unknown name ends in the same catch as a parser error or a failed
            // convert.
            if (!id) throw std::runtime_error("'" + name + "' is not a game id");
            out[*id] = convert(value);
        }
    } catch (const std::exception& error) {
        ReportUnreadable(key, error.what());
        // Drops the entries converted so far: {"CopyCat":2,"NoSuchGame":1} gives an empty map, not
        // one with CopyCat alone.
        return {};
    }
    return out;
}

// Replaces the whole stored text, so games absent from `map` are gone afterwards. Starting from
// object() makes an empty map come out as {}, which ReadGameMap accepts; a default json value
// would be written as null and rejected.
template <class V, class Convert>
void WriteGameMap(const char* key, const std::map<GameId, V>& map, Convert convert) {
    nlohmann::json json = nlohmann::json::object();
    for (const auto& [id, value] : map) json[GameIdMethods::Name(id)] = convert(value);
    PlayerPrefsStore::store().SetString(key, json.dump());
}

}  // namespace

// The lock ends on return while the reference is used afterwards, so a store must outlive the
// calls still running on it.
engine::PreferenceStore& PlayerPrefsStore::store() {
    std::lock_guard lock(gMutex);
    return gPlayerPrefsStore ? *gPlayerPrefsStore : engine::PreferenceStore::Shared();
}

// Values are not carried over from one store to the other; null goes back to the shared store.
void PlayerPrefsStore::UseStore(engine::PreferenceStore* store) {
    std::lock_guard lock(gMutex);
    gPlayerPrefsStore = store;
}

// Replaces the earlier source. It is run by selectedLocale on the calling thread, not here.
void PlayerPrefsStore::SetSelectedLocaleSource(std::function<std::string()> source) {
    std::lock_guard lock(gMutex);
    gLocaleSource = std::move(source);
}

// Compares with 1 instead of testing for nonzero, so a stored 2 reads as false, just as a missing
// key does.
bool PlayerPrefsStore::GetFlag(const char* key) { return store().GetInt(key, 0) == 1; }
void PlayerPrefsStore::SetFlag(const char* key, bool value) { store().SetInt(key, value ? 1 : 0); }

// Zero doubles as the mark for "not drawn yet", which is also what a missing key reads as. The
// draw is stored before it is returned, so later calls give the same number.
float PlayerPrefsStore::userSeed() {
    float seed = store().GetFloat(Key::userSeed, 0.0f);
    if (seed == 0.0f) {
        seed = engine::Random::Value();
        store().SetFloat(Key::userSeed, seed);
    }
    return seed;
}
// Storing 0 makes the next userSeed() draw a new number.
void PlayerPrefsStore::SetUserSeed(float seed) { store().SetFloat(Key::userSeed, seed); }

// GetFlag would read a missing key as off, so the default of 1 is given here. The switch can only
// turn the answer off: a stored 1 with the switch off gives false, and the stored choice is
// untouched.
bool PlayerPrefsStore::saveSession() { return store().GetInt(Key::saveSession, 1) == 1 && GlobalConfig::enableSessionSaving; }
void PlayerPrefsStore::SetSaveSession(bool value) { SetFlag(Key::saveSession, value); }

std::string PlayerPrefsStore::addressableDefaultBucketPath() {
    // The fallback is not written by this accessor, so until a path is stored the answer follows
    // the configured one.
    return store().GetString(Key::addressableDefaultBucketPath, RemoteContentBucketPaths::gcsBucketPath());
}
void PlayerPrefsStore::SetAddressableDefaultBucketPath(const std::string& path) {
    store().SetString(Key::addressableDefaultBucketPath, path);
}
// Any path other than the gcs one, a custom one included, toggles to gcs; from there calls
// alternate between oss and gcs. With nothing stored the old path reads as gcs, so the first call
// stores oss.
void PlayerPrefsStore::ToggleAddressableDefaultBucketPath() {
    std::string old = addressableDefaultBucketPath();
    const std::string& first = RemoteContentBucketPaths::gcsBucketPath();
    std::string next = old == first ? RemoteContentBucketPaths::ossBucketPath() : first;
    SetAddressableDefaultBucketPath(next);
    Logger::Log("[Addressable] Toggled bucket path from " + old + " to " + next);
}

// In the pairs below a missing flag reads as false. Some keys come from Key and others are
// literals repeated in getter and setter; the two must stay identical, or the getter no longer
// sees what was set.
bool PlayerPrefsStore::hasActivated() { return GetFlag(Key::hasActivated); }
void PlayerPrefsStore::SetHasActivated(bool value) { SetFlag(Key::hasActivated, value); }
bool PlayerPrefsStore::hasFirstActivity() { return GetFlag("hasFirstActivity"); }
void PlayerPrefsStore::SetHasFirstActivity(bool value) { SetFlag("hasFirstActivity", value); }
bool PlayerPrefsStore::hasExportedVideo() { return GetFlag("hasExportedVideo"); }
void PlayerPrefsStore::SetHasExportedVideo(bool value) { SetFlag("hasExportedVideo", value); }
bool PlayerPrefsStore::showGameMetadata() { return GetFlag(Key::showGameMetadata); }
void PlayerPrefsStore::SetShowGameMetadata(bool value) { SetFlag(Key::showGameMetadata, value); }
bool PlayerPrefsStore::hasShownSaveVideoTooltip() { return GetFlag("hasShownSaveVideoTooltip"); }
void PlayerPrefsStore::SetHasShownSaveVideoTooltip(bool value) { SetFlag("hasShownSaveVideoTooltip", value); }
// The stored key spells HXC in capitals, unlike the method name.
bool PlayerPrefsStore::hasShownHxcSurvey() { return GetFlag("hasShownHXCSurvey"); }
void PlayerPrefsStore::SetHasShownHxcSurvey(bool value) { SetFlag("hasShownHXCSurvey", value); }
bool PlayerPrefsStore::canAccessBazaarParty() { return GetFlag(Key::canAccessBazaarParty); }
void PlayerPrefsStore::SetCanAccessBazaarParty(bool value) { SetFlag(Key::canAccessBazaarParty, value); }
int PlayerPrefsStore::selectedBestOfNRound() { return store().GetInt(Key::selectedBestOfNRound, 0); }
void PlayerPrefsStore::SetSelectedBestOfNRound(int value) { store().SetInt(Key::selectedBestOfNRound, value); }
// An int in spite of its yes-or-no name: the number is stored and returned as it stands, with 0
// for a missing key.
int PlayerPrefsStore::shouldShowBazaarPartyBetaSurvey() { return store().GetInt(Key::shouldShowBazaarPartyBetaSurvey, 0); }
void PlayerPrefsStore::SetShouldShowBazaarPartyBetaSurvey(int value) {
    store().SetInt(Key::shouldShowBazaarPartyBetaSurvey, value);
}
bool PlayerPrefsStore::shownBazaarPartyOnboardingDialogue() { return GetFlag(Key::shownBazaarPartyOnboardingDialogue); }
void PlayerPrefsStore::SetShownBazaarPartyOnboardingDialogue(bool value) {
    SetFlag(Key::shownBazaarPartyOnboardingDialogue, value);
}
bool PlayerPrefsStore::shownFirstTimeSetupInstruction() { return GetFlag(Key::shownFirstTimeSetupInstruction); }
void PlayerPrefsStore::SetShownFirstTimeSetupInstruction(bool value) { SetFlag(Key::shownFirstTimeSetupInstruction, value); }
bool PlayerPrefsStore::agreedOnChinaPrivacyPolicy() { return GetFlag("agreedOnChinaPrivacyPolicy"); }
void PlayerPrefsStore::SetAgreedOnChinaPrivacyPolicy(bool value) { SetFlag("agreedOnChinaPrivacyPolicy", value); }
bool PlayerPrefsStore::hasHighEngagement7d() { return GetFlag("hasHighEngagement7d"); }
void PlayerPrefsStore::SetHasHighEngagement7d(bool value) { SetFlag("hasHighEngagement7d", value); }
bool PlayerPrefsStore::hasHighEngagement14d() { return GetFlag("hasHighEngagement14d"); }
void PlayerPrefsStore::SetHasHighEngagement14d(bool value) { SetFlag("hasHighEngagement14d", value); }

std::string PlayerPrefsStore::selectedLocale() {
    // Tests for the key, not for empty text, so a stored empty code is returned and the source is
    // not asked.
    if (store().HasKey("selected-locale")) return store().GetString("selected-locale");
    std::function<std::string()> source;
    {
        std::lock_guard lock(gMutex);
        // Copied under the lock and called after it is released: a source that itself used this
        // class would otherwise block on the mutex.
        source = gLocaleSource;
    }
    return source ? source() : std::string("en");
}
void PlayerPrefsStore::SetSelectedLocale(const std::string& code) { store().SetString("selected-locale", code); }

bool PlayerPrefsStore::shownNativePushNotificationAlertFromTeaser() {
    // Kept as text, not as an int flag. The match is exact, so "true" or "1" reads as false.
    return store().GetString(Key::shownNativePushNotificationAlertFromTeaser) == "True";
}
void PlayerPrefsStore::SetShownNativePushNotificationAlertFromTeaser(bool value) {
    store().SetString(Key::shownNativePushNotificationAlertFromTeaser, value ? "True" : "False");
}
std::string PlayerPrefsStore::photonBestRegionSummary() { return store().GetString(Key::photonBestRegionSummary); }
void PlayerPrefsStore::SetPhotonBestRegionSummary(const std::string& value) {
    store().SetString(Key::photonBestRegionSummary, value);
}

std::optional<Lumo::PoseDetectionTestResult> PlayerPrefsStore::poseDetectionTestResultToSelect() {
    std::string text = store().GetString(Key::poseDetectionTestResultToSelect);
    // No stored choice is a normal state and is not logged.
    if (text.empty()) return std::nullopt;
    try {
        nlohmann::json json = nlohmann::json::parse(text);
        Lumo::PoseDetectionTestResult result;
        // All three members are required: at() throws when one is missing, and get() throws on a
        // modelName of 3. The catch then returns nullopt, so no half-filled result gets out.
        result.modelName = json.at("modelName").get<std::string>();
        result.averageFPS = json.at("averageFPS").get<double>();
        result.processorType = json.at("processorType").get<int32_t>();
        return result;
    } catch (const std::exception& error) {
        ReportUnreadable(Key::poseDetectionTestResultToSelect, error.what());
        return std::nullopt;
    }
}

void PlayerPrefsStore::SetPoseDetectionTestResultToSelect(const std::optional<Lumo::PoseDetectionTestResult>& result) {
    if (!result) {
        // "No choice" is the absence of the key. A stored JSON null would be reported as
        // unreadable by the getter.
        store().DeleteKey(Key::poseDetectionTestResultToSelect);
        return;
    }
    // A braced list of pairs that start with text becomes a JSON object. The names must match
    // those the getter asks for.
    nlohmann::json json = {{"modelName", result->modelName},
                           {"averageFPS", result->averageFPS},
                           {"processorType", result->processorType}};
    store().SetString(Key::poseDetectionTestResultToSelect, json.dump());
}

std::map<GameId, int> PlayerPrefsStore::flexiblePlayerSettings() {
    return ReadGameMap<int>(Key::flexiblePlayerPreference, [](const nlohmann::json& v) { return v.get<int>(); });
}
void PlayerPrefsStore::SetFlexiblePlayerSettings(const std::map<GameId, int>& settings) {
    WriteGameMap(Key::flexiblePlayerPreference, settings, [](int v) { return v; });
}

std::vector<std::string> PlayerPrefsStore::playedBazaarPartyMiniGameIds() {
    std::string text = store().GetString(Key::playedBazaarPartyMiniGameIds);
    if (text.empty()) return {};
    try {
        // One element that is not text fails the whole list: ["NailedIt",3] gives an empty list
        // and an error line.
        return nlohmann::json::parse(text).get<std::vector<std::string>>();
    } catch (const std::exception& error) {
        ReportUnreadable(Key::playedBazaarPartyMiniGameIds, error.what());
        return {};
    }
}
void PlayerPrefsStore::SetPlayedBazaarPartyMiniGameIds(const std::vector<std::string>& ids) {
    store().SetString(Key::playedBazaarPartyMiniGameIds, nlohmann::json(ids).dump());
}

// Does not use ReadGameMap, which logs unreadable text. The checks before each conversion take the
// place of its try block.
std::map<GameId, AdaptiveQualityState> PlayerPrefsStore::adaptiveQualitySettings() {
    // Any failure gives an empty map, silently.
    std::string text = store().GetString(Key::adaptiveQualitySettings);
    std::map<GameId, AdaptiveQualityState> out;
    if (text.empty()) return out;
    // With exceptions turned off, malformed text gives a discarded value. That is not an object,
    // so the next test catches it as well.
    nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object()) return {};
    for (const auto& [name, value] : json.items()) {
        std::optional<GameId> id = GameIdMethods::StringToGameId(name);
        // One unknown game or one value that is not an array discards the whole map, including
        // entries already read.
        if (!id || !value.is_array()) return {};
        AdaptiveQualityState state;
        // A shorter array keeps its entry with the default state: [3] gives {0, 0, 0}. Elements
        // after the third are ignored, so [2,5,7,9] gives {2, 5, 7}.
        if (value.size() >= 3) {
            // Text would make get() throw with no catch here, and 2.5 would be cut to 2, so both
            // are refused first.
            if (!value[0].is_number_integer() || !value[1].is_number_integer() || !value[2].is_number_integer()) return {};
            state = {value[0].get<int32_t>(), value[1].get<int32_t>(), value[2].get<int32_t>()};
        }
        out[*id] = state;
    }
    return out;
}
void PlayerPrefsStore::SetAdaptiveQualitySettings(const std::map<GameId, AdaptiveQualityState>& settings) {
    WriteGameMap(Key::adaptiveQualitySettings, settings, [](const AdaptiveQualityState& s) {
        // The numbers have no names in the stored text; their order must stay the one the getter
        // reads by position.
        return nlohmann::json::array({s.index, s.numberOfSamplesToIncrease, s.numberOfSamplesToDecrease});
    });
}

std::map<GameId, int> PlayerPrefsStore::LastPlayedGameVersions() {
    return ReadGameMap<int>(Key::lastPlayedGameVersions, [](const nlohmann::json& v) { return v.get<int>(); });
}
void PlayerPrefsStore::SetLastPlayedGameVersions(const std::map<GameId, int>& versions) {
    WriteGameMap(Key::lastPlayedGameVersions, versions, [](int v) { return v; });
}
// 0 stands for "no version recorded"; an unreadable map gives it too.
int PlayerPrefsStore::GetLastPlayedGameVersion(GameId gameId) {
    auto versions = LastPlayedGameVersions();
    auto it = versions.find(gameId);
    return it == versions.end() ? 0 : it->second;
}
// Reads the whole map, changes one entry and writes everything back, which keeps the other games:
// {"CopyCat":2} with Archery set to 3 becomes {"Archery":3,"CopyCat":2}. An unreadable text counts
// as an empty map here, so the result then holds this one game.
void PlayerPrefsStore::SetPlayedGameVersion(GameId gameId, int version) {
    auto versions = LastPlayedGameVersions();
    versions[gameId] = version;
    SetLastPlayedGameVersions(versions);
}
