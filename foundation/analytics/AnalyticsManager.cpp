/*
 * Sends events, user properties and identity changes to the product-analytics and engagement
 * services, and conversion events to the attribution service. TrackEvent is the central path: it
 * refreshes the session durations, sends to the product service, then hands a text copy of the
 * properties to the engagement service. People properties take a parallel path through
 * SetUserProperties. The two pluggable sources live outside the instance behind one mutex, so they
 * survive ResetState. The constructor initialises the product service before it registers super
 * properties and the processor attributes.
 */
#include "foundation/analytics/AnalyticsManager.h"

#include "foundation/config/BuildInfo.h"
#include "foundation/config/GlobalConfig.h"
#include "foundation/devtools/DevWhiteList.h"
#include "foundation/logging/Logger.h"
#include "foundation/storage/PlayerPrefsStore.h"
#include "platform/analytics/IAttributionService.h"
#include "platform/analytics/IEngagementService.h"
#include "platform/analytics/IProductAnalyticsService.h"

#include <mutex>

std::unique_ptr<AnalyticsManager> AnalyticsManager::instance;

namespace {

platform::IProductAnalyticsService& Product() { return platform::IProductAnalyticsService::Current(); }
platform::IEngagementService& Engagement() { return platform::IEngagementService::Current(); }

// Guards the two source functions, not the services. Readers copy a function under the lock and
// call the copy after releasing it, so a source may itself replace a source without a deadlock.
std::mutex gSourcesMutex;
std::function<std::optional<AnalyticsManager::AppDurations>()> gAppDurations;
std::function<std::optional<std::string>()> gCurrentUserId;

}  // namespace

// If the constructor throws, instance stays null and the next call tries again. The constructor
// must not call shared() itself, because instance is still null while it runs.
AnalyticsManager& AnalyticsManager::shared() {
    if (!instance) instance = std::make_unique<AnalyticsManager>();
    return *instance;
}

// References obtained from shared() dangle after this. The next shared() call builds a new object
// and so repeats the initialisation and the registrations.
void AnalyticsManager::ResetState() { instance.reset(); }

void AnalyticsManager::SetAppDurationsSource(std::function<std::optional<AppDurations>()> source) {
    std::lock_guard lock(gSourcesMutex);
    gAppDurations = std::move(source);
}

void AnalyticsManager::SetCurrentUserIdSource(std::function<std::optional<std::string>()> source) {
    std::lock_guard lock(gSourcesMutex);
    gCurrentUserId = std::move(source);
}

// Gives nullopt both when no source is set and when the source has no user to report.
std::optional<std::string> AnalyticsManager::CurrentUserId() {
    std::function<std::optional<std::string>()> source;
    {
        std::lock_guard lock(gSourcesMutex);
        source = gCurrentUserId;
    }
    return source ? source() : std::nullopt;
}

AnalyticsManager::AnalyticsManager() {
    // Covers the configuration read as well as Initialize. The two calls after the block run even
    // when it failed, and an exception from them leaves the constructor.
    try {
        Product().Initialize(GlobalConfig::instance().analyticsToken);
        Logger::Log("[Analytics] Initialized the analytics service.");
    } catch (const std::exception& error) {
        // Without the configuration there is no token; the service stays uninitialised and every
        // event says so.
        Logger::LogError(std::string("[Analytics] Unable to initialize the analytics service: ") + error.what());
    }
    RegisterSuperProperties();
    SetUserPropertiesForProcessorType();
}

void AnalyticsManager::RegisterSuperProperties() {
    AnalyticsValue props = AnalyticsValue::Object();
    // Without build information the two build keys are left out, while bundle_id is still
    // registered.
    if (std::optional<BuildInfo> build = BuildInfo::Load()) {
        props.Set("build_time", build->buildTime).Set("android_version_number", build->androidVersionCode);
    }
    props.Set("bundle_id", platform::IDeviceStatus::Current().applicationIdentifier());
    Product().RegisterSuperProperties(props.json());
}

// Takes props by value because the product service may add to the object it is given; the caller's
// own value stays as it was.
void AnalyticsManager::TrackEvent(const std::string& eventName, AnalyticsValue props) {
    auto& product = Product();
    if (!product.IsInitialized())
        Logger::LogError("[Analytics] The analytics service is not initialized; tracking " + eventName +
                         " will not succeed.");

    std::function<std::optional<AppDurations>()> durations;
    {
        std::lock_guard lock(gSourcesMutex);
        durations = gAppDurations;
    }
    if (durations) {
        // Registered before Track so that this event already goes out with the current durations.
        // With no source or no value the event is sent all the same.
        if (std::optional<AppDurations> now = durations()) {
            product.RegisterSuperProperties({{"app_session_duration", now->appSessionDurationMs},
                                             {"app_start_duration", now->appStartDurationMs}});
        }
    }

    if (props.IsNull()) {
        product.Track(eventName, nullptr);
        Engagement().LogCustomEvent(eventName);
        return;
    }
    // An array or a bare number ends up here. ToEngagementProperties returns an empty map for it,
    // so both services get the event name alone.
    if (!props.IsObject()) {
        Logger::LogError("[Analytics] The properties of " + eventName + " are not an object; sent without them.");
        product.Track(eventName, nullptr);
        Engagement().LogCustomEvent(eventName, ToEngagementProperties(props));
        return;
    }
    product.Track(eventName, &props.json());
    // Taken after the product call: the object now also holds what that service attached.
    Engagement().LogCustomEvent(eventName, ToEngagementProperties(props));
}

void AnalyticsManager::TrackAttributionEvent(const std::string& eventName) {
    platform::IAttributionService::Current().TrackEvent(eventName);
}

std::map<std::string, std::string> AnalyticsManager::ToEngagementProperties(const AnalyticsValue& props) {
    std::map<std::string, std::string> out;
    if (!props.IsObject()) return out;
    for (const auto& [key, value] : props.json().items()) out[key] = AnalyticsValue::ToText(value);
    return out;
}

void AnalyticsManager::SetEngagementAttributes(const AnalyticsValue& props) {
    if (!props.IsObject()) return;
    auto& engagement = Engagement();
    for (const auto& [key, value] : props.json().items()) engagement.SetCustomUserAttribute(key, AnalyticsValue::ToText(value));
}

// setOnce selects only the product call; the engagement attributes are written in both cases. They
// are taken after that call, from the same object.
void AnalyticsManager::SetUserProperties(AnalyticsValue props, bool setOnce) {
    if (setOnce)
        Product().PeopleSetOnce(props.json());
    else
        Product().PeopleSet(props.json());
    SetEngagementAttributes(props);
}

void AnalyticsManager::PeopleSetMirrored(AnalyticsValue props) { SetUserProperties(std::move(props), false); }

void AnalyticsManager::SetUserPropertiesForProcessorType() {
    auto& device = platform::IDeviceStatus::Current();
    PeopleSetMirrored(AnalyticsValue::Object()
                          .Set("processor_type", device.processorType())
                          .Set("is_64bit_process", device.is64BitProcess()));
}

void AnalyticsManager::UpdateDevIdentity() {
    PeopleSetMirrored(AnalyticsValue::Object().Set("is_dev", DevWhiteList::Load().IsWhiteListDevice()));
}

void AnalyticsManager::SetUserSelectedLocale(const std::string& localeCode, const std::string& localeName) {
    AnalyticsValue props = AnalyticsValue::Object();
    props.Set("selected_locale_code", localeCode).Set("selected_locale_name", localeName);
    PeopleSetMirrored(props);
    auto& engagement = Engagement();
    engagement.SetCustomUserAttribute("selected_locale_code", localeCode);
    engagement.SetCustomUserAttribute("selected_locale_name", localeName);
}

// The event is sent before the identity changes. Alias then has to run before UpdateUserIdentity,
// which switches the product service to the new id. A missing id still produces the event, but no
// alias and no switch.
void AnalyticsManager::CreateAccount(const std::optional<std::string>& userId, bool convertedFromOldUser) {
    TrackEvent("create_account", AnalyticsValue::Object()
                                     .Set("converted_from_old_user", convertedFromOldUser)
                                     .Set("user_id", userId.value_or("")));
    if (!userId) {
        Logger::LogError("Creating user with null user Id.");
        return;
    }
    Product().Alias(*userId);
    UpdateUserIdentity(*userId);
}

void AnalyticsManager::UpdateUserIdentity(const std::string& userId) {
    auto& product = Product();
    // Both services change user before properties are written, so the values below are set for the
    // new user and not for the previous one.
    product.Identify(userId);
    Engagement().ChangeUser(userId);
    AnalyticsValue props = AnalyticsValue::Object();
    props.Set("user_id", userId)
        .Set("save_video", PlayerPrefsStore::saveSession())
        .Set("selected-locale", PlayerPrefsStore::selectedLocale())
        .Set(platform::IEngagementService::kExternalIdKey, userId)
        .Set("external_id", userId);
    product.PeopleSet(props.json());
    SetEngagementAttributes(props);
    // After the people call, so the automatic people properties are registered too.
    product.RegisterSuperProperties(props.json());
}

void AnalyticsManager::OpenAttributionDeepLink(AnalyticsValue props) { TrackEvent("open_branch_deep_link", std::move(props)); }

void AnalyticsManager::TrackPlayedAnyGameEventForAttribution() {
    if (PlayerPrefsStore::hasActivated()) return;
    // Stored before sending: if the send throws, the event is lost rather than repeated on a later
    // call.
    PlayerPrefsStore::SetHasActivated(true);
    TrackAttributionEvent("ACTIVATION");
}

void AnalyticsManager::TrackWithGame(const std::string& eventName, AnalyticsValue props, const ActivityBase& game) {
    props.Merge(game.analyticsProperties());
    TrackEvent(eventName, std::move(props));
}

void AnalyticsManager::SendExportVideoIfFirst() {
    if (PlayerPrefsStore::hasExportedVideo()) return;
    PlayerPrefsStore::SetHasExportedVideo(true);
    TrackAttributionEvent("EXPORT_VIDEO");
}
