/*
 * Builds configs from JSON resources and keeps them in a process-wide cache keyed by name.
 * LoadConfig looks in the cache first, then has FromJson lay the document's fields over the
 * defaults, and stores the result only once it is complete. A missing file, broken JSON and a
 * field of the wrong type all end in the same exception.
 */
#include "foundation/config/GlobalConfig.h"

#include "engine/base/Log.h"
#include "foundation/config/BuiltInResources.h"
#include "foundation/logging/Logger.h"

#include <stdexcept>

bool GlobalConfig::enableSessionSaving = false;

std::map<std::string, std::unique_ptr<GlobalConfig>>& GlobalConfig::cache() {
    // Created on first use, so it is ready even for a call made during static initialisation.
    // Holding each config by pointer keeps its address fixed while its entry stays.
    static std::map<std::string, std::unique_ptr<GlobalConfig>> loaded;
    return loaded;
}

namespace {
// A missing or null key leaves the default in place; a value that cannot convert, such as "yes"
// for a bool, makes `get` throw.
template <class T>
void Read(const nlohmann::json& json, const char* key, T& field) {
    auto it = json.find(key);
    if (it != json.end() && !it->is_null()) field = it->get<T>();
}
}  // namespace

GlobalConfig GlobalConfig::FromJson(const nlohmann::json& json) {
    GlobalConfig config;
    Read(json, "parseEndpoint", config.parseEndpoint);
    Read(json, "parseGraphQLEndpoint", config.parseGraphQLEndpoint);
    Read(json, "parseApplicationId", config.parseApplicationId);
    Read(json, "crashReportEndpoint", config.crashReportEndpoint);
    Read(json, "analyticsToken", config.analyticsToken);
    Read(json, "hideDevButton", config.hideDevButton);
    Read(json, "resetAppStateOnBackgrounded", config.resetAppStateOnBackgrounded);
    Read(json, "muteLandingBackgroundAudio", config.muteLandingBackgroundAudio);
    Read(json, "showDemoBlockOnStoreAndSettings", config.showDemoBlockOnStoreAndSettings);
    Read(json, "showLoadingDemoBuildDisclaimer", config.showLoadingDemoBuildDisclaimer);
    Read(json, "playSafetyWarningBeforeAllMetagame", config.playSafetyWarningBeforeAllMetagame);
    Read(json, "hideAllOnboardingPrompts", config.hideAllOnboardingPrompts);
    Read(json, "skipFirstTimeSetupInstructionView", config.skipFirstTimeSetupInstructionView);
    Read(json, "hideVideoCollage", config.hideVideoCollage);
    Read(json, "skipCostumeSetup", config.skipCostumeSetup);
    Read(json, "autoSelectGame", config.autoSelectGame);
    Read(json, "overrideVisibleTiles", config.overrideVisibleTiles);
    // Going through Read would accept any JSON value here, as the field is itself JSON. The check
    // keeps the empty default unless the value is an array, and does not throw.
    if (auto it = json.find("allMetaGameTiles"); it != json.end() && it->is_array()) config.allMetaGameTiles = *it;
    Read(json, "overrideDefaultSelectedTile", config.overrideDefaultSelectedTile);
    Read(json, "overrideDefaultSelectedTileIndex", config.overrideDefaultSelectedTileIndex);
    Read(json, "overrideAppVersion", config.overrideAppVersion);
    Read(json, "appVersion", config.appVersion);
    Read(json, "contentUrl", config.contentUrl);
    Read(json, "staffPasswordSalt", config.staffPasswordSalt);
    Read(json, "staffPasswordDigest", config.staffPasswordDigest);
    return config;
}

GlobalConfig& GlobalConfig::LoadConfig(const std::string& name) {
    auto& loaded = cache();
    if (auto it = loaded.find(name); it != loaded.end()) return *it->second;
    std::unique_ptr<GlobalConfig> config;
    if (std::optional<nlohmann::json> json = BuiltInResources::LoadJson("config/" + name + ".json")) {
        try {
            config = std::make_unique<GlobalConfig>(FromJson(*json));
        } catch (const std::exception& error) {
            // The message names the field only; values (tokens, endpoints) are never logged.
            engine::LogError("GlobalConfig: resource '" + name + "' has a field of the wrong type: " + error.what());
        }
    }
    Logger::Log("Loaded config " + name);
    // Thrown before the map is touched, so a failed name leaves no entry behind.
    if (!config) throw std::runtime_error("Unable to load config " + name + ".");
    // Taken before the move, which empties `config` but leaves the object at the same address.
    GlobalConfig& ref = *config;
    loaded[name] = std::move(config);
    return ref;
}
