#include "app/AppStartup.h"

#include "engine/base/Log.h"
#include "engine/content/ContentSystem.h"
#include "backend/gateway/ParseGraphQLManager.h"
#include "media/recording/PendingRecordingMoves.h"
#include "media/sessionfiles/SessionFileManager.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Engine.h"
#include "foundation/analytics/AnalyticsManager.h"
#include "foundation/appstate/AppStateManager.h"
#include "foundation/appstate/DeepLinkData.h"
#include "foundation/appstate/DeepLinkManager.h"
#include "foundation/config/GlobalConfig.h"
#include "foundation/devtools/DebugOptions.h"
#include "foundation/localisation/AvailableLocalExtensions.h"
#include "foundation/localisation/ContentFontBundleLoader.h"
#include "foundation/localisation/FallbackLocaleSelector.h"
#include "foundation/localisation/LocalizationExtensions.h"
#include "foundation/localisation/LocalizationManager.h"
#include "foundation/localisation/SystemLocaleSelector.h"
#include "foundation/logging/Logger.h"
#include "foundation/permissions/PermissionsManager.h"
#include "foundation/screens/SettingsUtils.h"
#include "foundation/storage/PlayerPrefsStore.h"
#include "foundation/storage/SaveFileWrapper.h"
#include "foundation/views/ViewManager.h"
#include "platform/analytics/IProductAnalyticsService.h"
#include "platform/device/DeviceInfo.h"
#include "platform/recording/MP4Writer.h"
#include "engine/storage/AppPaths.h"
#include "landing/loading/AddressableSceneLoader.h"
#include "landing/loading/AddressableURLEvaluation.h"
#include "landing/loading/ISceneContentSystem.h"
#include "landing/metagame/GameRandomizer.h"
#include "media/party/MetaGameVideoManager.h"
#include "landing/metagame/AnimatedSetupInstruction.h"
#include "landing/analytics/PartyMetagameAnalyticsTracker.h"
#include "gameruntime/setup/GameSetupView.h"
#include "gameruntime/setup/GameSetupViewModel.h"
#include "bodytracking/detection/RuntimeStatusBar.h"
#include "foundation/config/BuildInfo.h"

#include <atomic>
#include <filesystem>

namespace app {
namespace {

// What the game backend is built with; UseBackend changes its application id.
ParseGraphQLManager::Environment& BackendEnvironment() {
    static ParseGraphQLManager::Environment environment;
    return environment;
}

// The landing's content: the scene loader starts empty, the location rewrite and the game choice
// are set up after the first scene; remote content when the configuration names a content URL.
void PrepareLandingContent(engine::Scheduler& scheduler) {
    using namespace Fizzmoor::Common;
    for (const char* name : {"AddressableSceneLoader.ResetLoadSceneState", "AddressableURLEvaluation",
                             "GameRandomizer.ResetState", "PartyMetagameAnalyticsTracker"})
        engine::SceneManager::RemoveStartupHooks(name);
    engine::SceneManager::AddBeforeFirstSceneHook("AddressableSceneLoader.ResetLoadSceneState",
                                                  [] { AddressableSceneLoader::ResetLoadSceneState(); });
    engine::SceneManager::AddAfterFirstSceneLoadedHook("AddressableURLEvaluation",
                                                       [] { AddressableURLEvaluation::SetInternalIdTransform(); });
    engine::SceneManager::AddAfterFirstSceneLoadedHook("GameRandomizer.ResetState", [] { GameRandomizer::ResetState(); });
    // The metagame tracker lives for the app run, so it exists whenever the landing or a game runs.
    engine::SceneManager::AddAfterFirstSceneLoadedHook("PartyMetagameAnalyticsTracker", [] {
        engine::GameObject& object = engine::GameObject::Create("PartyMetagameAnalyticsTracker");
        engine::DontDestroyOnLoad(&object);
        object.AddComponent<PartyMetagameAnalyticsTracker>();
    });
    // The setup screens' rule stage lasts as long as the game's intro panel.
    GameSetupViewModel::getAnimationTimeForGame = [](const ActivityBase& game) {
        return static_cast<double>(AnimatedSetupInstruction::GetAnimationTimeForGame(&game));
    };
    // A game with an intro animation shows it in the landing's instruction panel.
    GameSetupView::defaultSetupAnimation = AnimatedSetupInstruction::Template();
    const std::string& contentUrl = GlobalConfig::instance().contentUrl;
    if (!contentUrl.empty()) {
        ISceneContentSystem::UseRemoteContent(contentUrl,
                                              engine::AppPaths::StreamingAssetsPath() / "content" / "catalog.json",
                                              engine::AppPaths::TemporaryCachePath() / "content",
                                              [&scheduler](auto work) { scheduler.Post(std::move(work)); });
    }
}

// The localisation system chooses the device's language, else English; the preference store and
// the developer options read and set its selection; the localisation manager, with the four
// languages' font bundles from remote content, lives from the first scene on.
void PrepareLocalisation() {
    static bool selectorsAdded = false;
    if (!selectorsAdded) {
        selectorsAdded = true;
        engine::LocalizationSystem& localization = LocalizationExtensions::system();
        localization.AddStartupSelector(std::make_shared<SystemLocaleSelector>());
        localization.AddStartupSelector(std::make_shared<FallbackLocaleSelector>());
    }
    PlayerPrefsStore::SetSelectedLocaleSource([] { return LocalizationExtensions::system().SelectedLocale().Code(); });

    DebugOptions::Services services;
    services.selectedLocaleCode = [] { return LocalizationExtensions::system().SelectedLocale().Code(); };
    services.availableLocaleCodes = [] {
        std::vector<std::string> codes;
        for (const auto& locale : LocalizationExtensions::system().AvailableLocales()) codes.push_back(locale.Code());
        return codes;
    };
    services.selectLocale = [](const std::string& code) {
        LocalizationExtensions::system().SetSelectedLocale(engine::Locale::CreateLocale(code));
    };
    services.analyticsDistinctId = [] { return platform::IProductAnalyticsService::Current().DistinctId(); };
    DebugOptions::SetServices(std::move(services));

    LocalizationManager::SetUserSelectedLocaleReporter([](AvailableLocale locale) {
        AnalyticsManager::shared().SetUserSelectedLocale(AvailableLocalExtensions::ToLocaleCode(locale),
                                                         AvailableLocalExtensions::ToString(locale));
    });
    PermissionsManager::SetCameraPermissionTracker(
        [](const std::string& action) { AnalyticsManager::shared().TrackCameraPermission(action); });

    // The diagnostic line of internal builds, hidden until its toggle key (F3).
    engine::SceneManager::RemoveStartupHooks("RuntimeStatusBar");
    engine::SceneManager::AddAfterFirstSceneLoadedHook("RuntimeStatusBar", [] {
        Lumo::RuntimeStatusBar* bar = Lumo::RuntimeStatusBar::EnsureExists();
        if (!bar) return;
        if (std::optional<BuildInfo> info = BuildInfo::Load()) bar->gitShortHash = info->latestCommitHash.substr(0, 7);
    });

    engine::SceneManager::RemoveStartupHooks("LocalizationManager");
    engine::SceneManager::AddAfterFirstSceneLoadedHook("LocalizationManager", [] {
        static auto loader = std::make_shared<ContentFontBundleLoader>(engine::ContentSystem::Shared());
        engine::GameObject& object = engine::GameObject::Create("LocalizationManager");
        engine::DontDestroyOnLoad(&object);
        // Entries are set before the creation hook, which starts the language set-up.
        object.SetActive(false);
        object.AddComponent<LocalizationManager>().availableLocalizations = LocalizationManager::DefaultLocalizations(loader);
        object.SetActive(true);
    });
}

// The backend gateway's logged-in user (reading it makes the gateway on first use); none while
// nobody is logged in, or when the gateway cannot be made (logged). A read from inside the
// gateway's own start-up answers none instead of starting it again.
std::optional<std::string> CurrentBackendUserId() {
    thread_local bool reading = false;
    if (reading) return std::nullopt;
    reading = true;
    std::optional<std::string> id;
    try {
        if (const auto user = ParseGraphQLManager::instance()->currentUser()) id = user->userId;
    } catch (const std::exception& error) {
        static std::atomic<bool> logged{false};
        if (!logged.exchange(true)) {
            engine::LogError(std::string("jollyhop: no backend user for the logs and analytics: ") + error.what());
        }
    }
    reading = false;
    return id;
}

}  // namespace

bool PrepareApp(engine::Engine& engine) {
    engine::SceneManager::AddAfterFirstSceneLoadedHook("SaveFileWrapper.ResetState",
                                                       [] { LocalPersistence::SaveFileWrapper::ResetState(); });
    engine::SceneManager::AddAfterFirstSceneLoadedHook("DebugOptions.Current", [] { DebugOptions::CreateCurrent(); });
    for (const char* name : {"AnalyticsManager.ResetState", "DeepLinkData.ResetState", "AppServices",
                             "MetaGameVideoManager.ResetState", "MP4Writer.DeleteStaleFiles"})
        engine::SceneManager::RemoveStartupHooks(name);
    engine::SceneManager::AddBeforeFirstSceneHook("MetaGameVideoManager.ResetState",
                                                  [] { Fizzmoor::Common::MetaGameVideoManager::ResetState(); });
    // Finished recordings whose move failed in an earlier run go to their folders; then writer
    // files that a crashed run left in the persistent data folder are removed.
    engine::SceneManager::AddBeforeFirstSceneHook("MP4Writer.DeleteStaleFiles", [] {
        Fizzmoor::Common::PendingRecordingMoves::RetryAll();
        platform::MP4Writer::DeleteStaleFiles({}, std::filesystem::file_time_type::clock::now());
    });
    // Drops a facade made during the first scene's creation hooks.
    engine::SceneManager::AddAfterFirstSceneLoadedHook("AnalyticsManager.ResetState", [] { AnalyticsManager::ResetState(); });
    engine::SceneManager::AddAfterFirstSceneLoadedHook("DeepLinkData.ResetState", [] { DeepLinkData::ResetState(); });
    // The app-lifetime components, whatever the first scene is; both survive scene loads.
    engine::SceneManager::AddAfterFirstSceneLoadedHook("AppServices", [] {
        engine::SceneManager* scenes = engine::SceneManager::Current();
        engine::Scene* scene = scenes ? scenes->GetActiveScene() : nullptr;
        if (!scene) return;
        scene->CreateGameObject("AppStateManager").AddComponent<AppStateManager>();
        scene->CreateGameObject("DeepLinkManager").AddComponent<DeepLinkManager>();
    });

    Logger::SetSources(Logger::Sources{
        CurrentBackendUserId,
        [] { return platform::DeviceInfo::deviceModel(); },
        [] { return PlayerPrefsStore::userSeed(); },
    });

    AnalyticsManager::SetCurrentUserIdSource(CurrentBackendUserId);
    // The permission alerts' "Go to Settings" opens the desktop's settings page for the app.
    ViewManager::SetOpenSettingsApp([] { SettingsUtils::OpenSettingsApp(); });
    // Each anonymous login creates the analytics account; logins finish on workers, analytics runs
    // on the main thread.
    engine::Scheduler& scheduler = engine.scheduler();
    ParseGraphQLManager::Environment& backend = BackendEnvironment();
    backend.createAccount = [&scheduler](const std::string& userId, bool converted) {
        scheduler.Post([userId, converted] { AnalyticsManager::shared().CreateAccount(userId, converted); });
    };
    ParseGraphQLManager::SetEnvironment(backend);

    // Sound: SDL's audio device (its dummy driver when there is no sound card); the game runs silent
    // when none opens.
    if (!engine::AudioDevice::Open()) engine::LogWarning("jollyhop: no audio device; running without sound");

    engine::ContentSystem::Shared().SetDispatchTarget([&scheduler](auto work) { scheduler.Post(std::move(work)); });
    PrepareLocalisation();

    try {
        GlobalConfig::instance();
    } catch (const std::exception& error) {
        engine::LogError(std::string("jollyhop: ") + error.what());
        return false;
    }
    PrepareLandingContent(scheduler);
    // The session file store, and with it the upload queue and its loop, is made on its first use;
    // left-overs of earlier runs in its folders (old Temp session files, unfinished temporaries) go now.
    try {
        Fizzmoor::Common::SessionFileManager::RemoveStaleFiles(std::filesystem::file_time_type::clock::now());
    } catch (const std::exception& error) {
        engine::LogError(std::string("jollyhop: the session folders could not be cleaned: ") + error.what());
    }
    return true;
}

void UseBackend(const std::string& url, const std::string& appId) {
    ParseGraphQLManager::Environment& backend = BackendEnvironment();
    if (!appId.empty()) backend.applicationId = appId;
    ParseGraphQLManager::SetEnvironment(backend);
    ParseGraphQLManager::Reinitalize(url);
    engine::LogInfo("jollyhop: the game backend is " + url);
}

bool ApplyDebugOptions(const std::vector<std::pair<std::string, std::string>>& options) {
    if (options.empty()) return true;
    DebugOptions* debug = DebugOptions::Current();
    if (!debug) {
        engine::LogError("jollyhop: developer options are not available");
        return false;
    }
    bool ok = true;
    for (const auto& [name, value] : options) ok = debug->SetOption(name, value) && ok;
    return ok;
}

}  // namespace app
