/*
 * Runs the settings screen: it ties the save-video switch to the view model, fills the footer,
 * offers the language toggles and opens support, help and social pages. Taps that the opener must
 * handle are published through the view model, while links are opened directly. OnStarted
 * subscribes the buttons and toggles, and SetViewModel may be called again to swap the model.
 * Contact support collects device details, turns them into an escaped mailto link and hands that
 * to the system.
 */
#include "foundation/screens/SettingsView.h"

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/storage/AppPaths.h"
#include "foundation/analytics/AnalyticsManager.h"
#include "foundation/appstate/RemoteConfigManager.h"
#include "foundation/config/AppLinks.h"
#include "foundation/config/PlatformUtils.h"
#include "foundation/localisation/LocalizationExtensions.h"
#include "foundation/storage/PlayerPrefsStore.h"
#include "foundation/util/RandomUtils.h"
#include "foundation/views/InAppBrowser.h"
#include "platform/analytics/IProductAnalyticsService.h"
#include "platform/device/DeviceInfo.h"
#include "platform/devicestatus/IDeviceStatus.h"
#include "platform/url/UrlOpener.h"

#include <fmt/format.h>

#include <cctype>
#include <filesystem>
#include <system_error>

namespace {

// Caption colours of a language toggle: black while it is on, white while it is off.
constexpr glm::vec4 kLabelOn{0.0f, 0.0f, 0.0f, 1.0f};
constexpr glm::vec4 kLabelOff{1.0f, 1.0f, 1.0f, 1.0f};

void OpenInSystemBrowser(const char* url) { platform::UrlOpener::OpenUrl(url); }

// Standard Base64 with padding. Three bytes form a 24 bit number that is cut into four 6 bit table
// indexes: "Man" gives 19, 22, 5 and 46, which is "TWFu". Empty input gives an empty string.
std::string Base64(const std::string& bytes) {
    static constexpr char kTable[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // The exact output length, rounded up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8
    // characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap around for inputs shorter than two
    // bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts stop bytes from 0x80 up from being sign-extended into the bits of their
        // neighbours where char is signed.
        const uint32_t n = (static_cast<uint8_t>(bytes[i]) << 16) | (static_cast<uint8_t>(bytes[i + 1]) << 8) |
                           static_cast<uint8_t>(bytes[i + 2]);
        out += {kTable[(n >> 18) & 63], kTable[(n >> 12) & 63], kTable[(n >> 6) & 63], kTable[n & 63]};
    }
    // One byte left over gives two characters and two padding signs, so "M" becomes "TQ==". Two
    // bytes give three and one, so "Ma" becomes "TWE=".
    if (i + 1 == bytes.size()) {
        const uint32_t n = static_cast<uint8_t>(bytes[i]) << 16;
        out += {kTable[(n >> 18) & 63], kTable[(n >> 12) & 63], '=', '='};
    } else if (i + 2 == bytes.size()) {
        const uint32_t n = (static_cast<uint8_t>(bytes[i]) << 16) | (static_cast<uint8_t>(bytes[i + 1]) << 8);
        out += {kTable[(n >> 18) & 63], kTable[(n >> 12) & 63], kTable[(n >> 6) & 63], '='};
    }
    return out;
}

engine::ui::Text* LabelOf(engine::ui::Toggle& toggle) { return toggle.gameObject().GetComponentInChildren<engine::ui::Text>(true); }

// Reads the toggle's current state, so it has to run after the state has changed.
void Recolour(engine::ui::Toggle& toggle) {
    if (engine::ui::Text* label = LabelOf(toggle)) label->SetColor(toggle.isOn() ? kLabelOn : kLabelOff);
}

}  // namespace

// Can be called repeatedly. The bindings to the earlier model are dropped first, and a null model
// leaves the screen unbound with its footer as it was.
void SettingsView::SetViewModel(std::shared_ptr<SettingsViewModel> model) {
    pViewModel = std::move(model);
    bindings_.Dispose();
    if (!pViewModel) return;
    if (Switch* toggle = toggleSwtich.get()) {
        // Copied before subscribing, so the switch takes on the model's value before its changes
        // are passed on.
        toggle->value = pViewModel->saveVideo.Value();
        // The switch's subscription must not keep the model alive, so it holds a weak pointer and
        // ignores changes once the model is gone.
        std::weak_ptr<SettingsViewModel> weak = pViewModel;
        engine::Subscription subscription = toggle->value.Subscribe([weak](const bool& value) {
            if (auto model = weak.lock()) model->saveVideo = value;
        });
        // Ends with whichever comes first: the view's destruction through the token, or the next
        // model through the bag.
        subscription.AddTo(destroyCancellationToken());
        bindings_.Add(subscription);
    }
    version = platform::IDeviceStatus::Current().appVersion();
    // Only the opening link tag is built here, to be inserted into the footer's text as a named
    // argument.
    privacy = fmt::format("<link=\"{}\">", AppLinks::privacyPolicy);
    terms = fmt::format("<link=\"{}\">", AppLinks::termsOfUse);
    RefreshFooter();
}

void SettingsView::RefreshFooter() {
    LocalizedStringComponent* footer = footerStringEvent.get();
    if (!footer) return;
    // Arguments first, so the template is never looked up without them.
    engine::FormatArgument::Named named{{"version", version}, {"privacy", privacy}, {"terms", terms}};
    footer->SetStringArguments({engine::FormatArgument(named)});
    // The reference is set on the first call only. Later calls just replace the arguments.
    if (!footer->HasString()) footer->SetStringReference(LocalizedStringKey::LocalizationStringEntry{LocalizationTableName::Main, kFooterKey});
}

void SettingsView::OnStarted() {
    View::OnStarted();
    // Skips buttons that the scene did not assign. The callbacks capture this, which is valid
    // because the token ends the subscriptions when the view is destroyed.
    auto bind = [this](const engine::Ref<engine::ui::Button>& button, void (SettingsView::*handler)()) {
        if (engine::ui::Button* b = button.get()) {
            b->onClick.Subscribe([this, handler] { (this->*handler)(); }).AddTo(destroyCancellationToken());
        }
    };
    // Both buttons lead to the same static handler, so this callback needs no view.
    for (const auto* button : {&contactSupport, &email}) {
        if (engine::ui::Button* b = button->get()) b->onClick.Subscribe([] { OnContactSupport(); }).AddTo(destroyCancellationToken());
    }
    bind(faqs, &SettingsView::OnOpenFAQs);
    bind(instagram, &SettingsView::OnInstagram);
    bind(facebook, &SettingsView::OnFacebook);
    bind(twitter, &SettingsView::OnTwitter);
    bind(appInChinaPrivacyPolicy, &SettingsView::OnAppInChinaPrivacyPolicy);
    bind(appInChinaTermsOfUse, &SettingsView::OnAppInChinaTermsOfUse);
    SetupLanguageSection();
    AnalyticsManager::shared().VisitSettings();
}

void SettingsView::OnDestroyed() {
    languageTogglesDict.clear();
    View::OnDestroyed();
}

std::string SettingsView::LanguageLabel(const std::string& code) {
    if (code == "en") return "EN";
    if (code == "zh-Hans") return "简";
    if (code == "zh-Hant") return "繁";
    return "";
}

// Pairs the toggles with the available languages by position, labels them and marks the selected
// one. A screen without language toggles skips all of it.
void SettingsView::SetupLanguageSection() {
    if (languageToggles.empty()) return;
    engine::LocalizationSystem& localization = LocalizationExtensions::system();
    const std::vector<engine::Locale> locales = localization.AvailableLocales();
    // Pairing by index needs equal counts. On a mismatch no toggle is labelled or subscribed.
    if (locales.size() != languageToggles.size()) {
        engine::LogWarning("The number of language toggles is not equal to the number of available locales!");
        return;
    }
    for (size_t i = 0; i < locales.size(); ++i) {
        engine::ui::Toggle* toggle = languageToggles[i].get();
        if (!toggle) continue;
        const std::string code = locales[i].Code();
        if (engine::ui::Text* label = LabelOf(*toggle)) label->SetText(LanguageLabel(code));
        engine::Ref<engine::ui::Toggle> weak(toggle);
        toggle->onValueChanged
            .Subscribe([weak, code](bool on) {
                if (engine::ui::Toggle* t = weak.get()) Recolour(*t);
                // A change of language can notify two toggles, the one going off and the one going
                // on. Both are recoloured, but only the one going on switches the language.
                if (on) SwitchLocale(code);
            })
            .AddTo(destroyCancellationToken());
        languageTogglesDict[code] = toggle;
    }
    const std::string selected = localization.SelectedLocale().Code();
    if (auto found = languageTogglesDict.find(selected); found != languageTogglesDict.end()) {
        if (engine::ui::Toggle* toggle = found->second.get()) {
            // Set without notification so that showing the current language does not run the
            // change handler. The recolouring that the handler would do is therefore called by
            // hand.
            toggle->SetIsOnWithoutNotify(true);
            Recolour(*toggle);
        }
    }
}

void SettingsView::SwitchLocale(const std::string& code) {
    engine::LocalizationSystem& localization = LocalizationExtensions::system();
    // Choosing the current language again changes nothing, saves nothing and reports nothing.
    if (localization.SelectedLocale().Code() == code) return;
    for (const engine::Locale& locale : localization.AvailableLocales()) {
        // Only a code from the available list is applied, then stored and reported. An unknown
        // code falls through to the error log and leaves the selection alone.
        if (locale.Code() != code) continue;
        localization.SetSelectedLocale(locale);
        PlayerPrefsStore::SetSelectedLocale(code);
        AnalyticsManager::shared().TrackDeviceLocalePrompt(code);
        return;
    }
    engine::LogError("SettingsView: no available language " + code);
}

void SettingsView::OnTapCloseButton() {
    if (pViewModel) pViewModel->onTapClose.Publish({});
}

// The tap is reported to analytics even when no view model is set. Only the message to the opener
// depends on one.
void SettingsView::OnWatchVideo() {
    if (pViewModel) pViewModel->onTapWatchVideo.Publish({});
    AnalyticsManager::shared().DidTapWatchSetupVideo();
}

void SettingsView::OnTVHelp() {
    if (pViewModel) pViewModel->onTapTVHelp.Publish({});
}

void SettingsView::OnOpenFAQs() {
    OpenInSystemBrowser(AppLinks::helpCentre);
    AnalyticsManager::shared().DidTapFAQs();
}

void SettingsView::OnInstagram() { OpenInSystemBrowser(AppLinks::instagramPage); }
void SettingsView::OnFacebook() { OpenInSystemBrowser(AppLinks::facebookPage); }
void SettingsView::OnTwitter() { OpenInSystemBrowser(AppLinks::twitterPage); }
// The two policy pages here open in the in-app browser, unlike the social pages above, which leave
// for the system's.
void SettingsView::OnAppInChinaPrivacyPolicy() { InAppBrowser::OpenUrl(AppLinks::appInChinaPrivacyPolicy); }
void SettingsView::OnAppInChinaTermsOfUse() { InAppBrowser::OpenUrl(AppLinks::appInChinaTermsOfUse); }
void SettingsView::OnTapSaveHighlightVideoInfoButton() { OpenInSystemBrowser(AppLinks::privacyInformation); }

std::string SettingsView::SupportEmailBody(const SupportDeviceDescription& device) {
    const std::string text = fmt::format(
        "Device model: {0}\nOS version: {1}\nApp version: {2}\nIdentifier: {3}\nDevice storage remaining: {4} MB\nConfig: {5}",
        device.deviceModel, device.osVersion, device.appVersion, device.identifier, device.freeStorageMegabytes,
        device.config);
    // The blank lines at the start leave room for the user's own message above the device details.
    return "\n\n- - - -\n\n" + text + "Contact Support";
}

// Percent-encodes byte by byte, so a space becomes %20, a line break %0A, and a multi-byte UTF-8
// character one escape per byte: "简" gives %E7%AE%80. The characters &, # and % are not in the
// kept set, which stops them from ending the body or being read as escapes.
std::string SettingsView::EscapeUriString(const std::string& text) {
    static constexpr const char* kKept = "-_.~/:@!$'()*+,;=?";
    std::string out;
    // The unsigned type is required: std::isalnum is undefined for negative values other than EOF.
    for (unsigned char c : text) {
        if (std::isalnum(c) || std::string_view(kKept).find(static_cast<char>(c)) != std::string_view::npos) {
            out += static_cast<char>(c);
        } else {
            out += fmt::format("%{:02X}", c);
        }
    }
    return out;
}

// Only the body is escaped. The address goes in as given and must already be valid in a link.
std::string SettingsView::SupportEmailLink(const std::string& address, const std::string& body) {
    return "mailto:" + address + "?body=" + EscapeUriString(body);
}

SettingsView::SupportDeviceDescription SettingsView::CurrentDevice() {
    SupportDeviceDescription device;
    const platform::IDeviceStatus& status = platform::IDeviceStatus::Current();
    device.deviceModel = platform::DeviceInfo::deviceModel();
    device.osVersion = status.operatingSystem();
    device.appVersion = status.appVersion();
    device.identifier = ObfuscateUserId(platform::IProductAnalyticsService::Current().DistinctId());
    // With an error code the query reports failure without throwing. The storage field then keeps
    // its initial value and the mail is still composed.
    std::error_code error;
    const std::filesystem::space_info space = std::filesystem::space(engine::AppPaths::PersistentDataPath(), error);
    if (error) {
        engine::LogError("SettingsView: could not read the free storage space: " + error.message());
    } else {
        // Whole mebibytes, rounded down: 1,572,864 free bytes count as 1.
        device.freeStorageMegabytes = static_cast<int64_t>(space.available / (1024 * 1024));
    }
    device.config = ObfuscateRemoteConfig();
    return device;
}

void SettingsView::OnContactSupport() {
    platform::UrlOpener::OpenUrl(SupportEmailLink(GetSupportEmail(), SupportEmailBody(CurrentDevice())));
    AnalyticsManager::shared().DidTapContactSupport();
}

// Keeps the id intact and appends four random characters, so the original is the result without
// its last four. An empty id stays empty and gets no suffix.
std::string SettingsView::ObfuscateUserId(const std::string& userId) {
    if (userId.empty()) return "";
    static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUV0123456789";
    std::string out = userId;
    for (int i = 0; i < 4; ++i) {
        // The upper bound equals the number of characters in the table, 22 letters and 10 digits,
        // so the two must change together.
        char c = kChars[engine::Random::Range(0, 32)];
        // About half of the letters become lower case. Digits pass through unchanged.
        if (engine::Random::Range(0, 2) == 0) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        out += c;
    }
    return out;
}

std::string SettingsView::ObfuscateRemoteConfig() {
    // The random characters come before the encoded JSON, so a reader has to remove them before
    // decoding.
    return Utils::RandomUtils::RandomAlphanumericString(4) + Base64(RemoteConfigManager::instance().ToJson());
}

// The names returned here are compared literally in GetSupportEmail, so a changed spelling must be
// changed in both places.
std::string SettingsView::RunningPlatform() {
    if (PlatformUtils::isStandaloneMacOs) return "OSXPlayer";
    if (PlatformUtils::isStandaloneWindows) return "WindowsPlayer";
    if (PlatformUtils::isIos) return "IPhonePlayer";
    if (PlatformUtils::isAndroid) return "Android";
    return "LinuxPlayer";
}

std::string SettingsView::GetSupportEmail() { return GetSupportEmail(RunningPlatform(), PlatformUtils::isChinaBuild); }

// The China build is tested first and overrides the platform: "Android" with isChinaBuild set
// gives the China address. A name that matches no case is logged and gets the general address, so
// the caller always has one to write to.
std::string SettingsView::GetSupportEmail(const std::string& platform, bool isChinaBuild) {
    if (isChinaBuild) return AppLinks::supportEmailChina;
    if (platform == "OSXPlayer") return AppLinks::supportEmailMacOs;
    if (platform == "WindowsPlayer") return AppLinks::supportEmailWindows;
    if (platform == "IPhonePlayer") return AppLinks::supportEmailIPhone;
    if (platform == "Android") return AppLinks::supportEmailAndroid;
    engine::LogError("Unrecognized platform for getting support email. Platform: " + platform);
    return AppLinks::supportEmailGeneral;
}
