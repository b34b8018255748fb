#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

// The global configuration asset: backend endpoints, the analytics token and feature switches.
// Loaded by name from the built-in resources ("config/<name>.json" under the streaming assets),
// at most once per process. Main thread only. The token and endpoints are settings of the asset
// and are never logged.
class GlobalConfig {
public:
    std::string parseEndpoint;
    std::string parseGraphQLEndpoint;
    // The backend application id sent as "X-Parse-Application-Id"; empty when unset.
    std::string parseApplicationId;
    std::string crashReportEndpoint;
    std::string analyticsToken;
    bool hideDevButton = false;
    bool resetAppStateOnBackgrounded = false;
    bool muteLandingBackgroundAudio = false;
    bool showDemoBlockOnStoreAndSettings = false;
    bool showLoadingDemoBuildDisclaimer = false;
    bool playSafetyWarningBeforeAllMetagame = false;
    bool hideAllOnboardingPrompts = false;
    bool skipFirstTimeSetupInstructionView = false;
    bool hideVideoCollage = false;
    bool skipCostumeSetup = false;
    bool autoSelectGame = false;
    bool overrideVisibleTiles = false;
    // Landing tiles, as their JSON records; read by the landing.
    nlohmann::json allMetaGameTiles = nlohmann::json::array();
    bool overrideDefaultSelectedTile = false;
    int32_t overrideDefaultSelectedTileIndex = 0;
    bool overrideAppVersion = false;
    std::string appVersion;
    // Base address (http or https) the landing's remote content is fetched from; empty: the
    // content that ships in the app's assets.
    std::string contentUrl;
    // The staff password lock: the SHA-256 of the salt's and then the password's ASCII bytes, as
    // 64 hexadecimal digits. Empty digest: the lock never opens. Never logged.
    std::string staffPasswordSalt;
    std::string staffPasswordDigest;

    // The build-wide half of the session-saving switch; nothing in the app turns it on.
    static bool enableSessionSaving;
    // Loaded assets by name.
    static std::map<std::string, std::unique_ptr<GlobalConfig>>& cache();

    // The asset of that name; throws std::runtime_error "Unable to load config <name>." when it is
    // missing or unreadable (nothing is cached then, so the next call tries again).
    static GlobalConfig& LoadConfig(const std::string& name);
    static GlobalConfig& production() { return LoadConfig("ProductionGlobalConfig"); }
    static GlobalConfig& staging() { return LoadConfig("StagingGlobalConfig"); }
    static GlobalConfig& appleDemo() { return LoadConfig("AppleDemoGlobalConfig"); }
    static GlobalConfig& instance() { return production(); }

    // Fields present in `json` override the defaults; throws on a field of the wrong type.
    static GlobalConfig FromJson(const nlohmann::json& json);
};
