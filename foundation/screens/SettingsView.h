#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "foundation/localisation/LocalizedStringComponent.h"
#include "foundation/screens/SettingsViewModel.h"
#include "foundation/ui/Switch.h"
#include "foundation/views/View.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The app-wide settings screen: the save-video switch, one toggle per UI language, buttons for
// the setup video, TV help, FAQs, support, social pages and the China edition's pages, and a
// footer with the version and the privacy and terms links. The opener creates the model and
// assigns it through SetViewModel; the back key closes the screen. Main thread.
class SettingsView : public View {
public:
    // The device facts the support mail carries.
    struct SupportDeviceDescription {
        std::string deviceModel;
        std::string osVersion;
        std::string appVersion;
        std::string identifier;  // already obfuscated
        int64_t freeStorageMegabytes = 0;
        std::string config;  // already obfuscated
    };

    static constexpr const char* kFooterKey = "settings_footer";

    engine::Ref<engine::ui::Button> watchVideo, tvHelp, faqs, contactSupport, instagram, facebook, twitter, email,
        appInChinaPrivacyPolicy, appInChinaTermsOfUse;
    engine::Ref<Switch> toggleSwtich;
    // The localised footer template ("settings_footer" unless the screen data names another),
    // filled with version, privacy and terms.
    engine::Ref<LocalizedStringComponent> footerStringEvent;
    std::vector<engine::Ref<engine::GameObject>> enableOnChinaAppStoreBuild;
    std::vector<engine::Ref<engine::GameObject>> disableOnChinaAppStoreBuild;
    std::string version;
    std::string privacy;
    std::string terms;
    std::vector<engine::Ref<engine::ui::Toggle>> languageToggles;
    std::map<std::string, engine::Ref<engine::ui::Toggle>> languageTogglesDict;

    const std::shared_ptr<SettingsViewModel>& viewModel() const { return pViewModel; }
    // Stores the model and binds the switch and the footer to it.
    void SetViewModel(std::shared_ptr<SettingsViewModel> model);

    void OnTapCloseButton();
    void OnWatchVideo();
    void OnTVHelp();
    void OnOpenFAQs();
    static void OnContactSupport();
    void OnInstagram();
    void OnFacebook();
    void OnTwitter();
    void OnAppInChinaPrivacyPolicy();
    void OnAppInChinaTermsOfUse();
    void OnTapSaveHighlightVideoInfoButton();

    static std::string GetSupportEmail();
    // The address for a platform name ("OSXPlayer", "WindowsPlayer", "IPhonePlayer", "Android";
    // any other is logged and gets the general address) and build.
    static std::string GetSupportEmail(const std::string& platform, bool isChinaBuild);
    // The running platform's name as GetSupportEmail reads it.
    static std::string RunningPlatform();
    static std::string ObfuscateUserId(const std::string& userId);
    static std::string ObfuscateRemoteConfig();
    // "\n\n- - - -\n\n", the device lines, then "Contact Support".
    static std::string SupportEmailBody(const SupportDeviceDescription& device);
    // "mailto:" + address + "?body=" + the body escaped as a URI string (with "&" and "#" escaped
    // too, so a device text cannot cut the body short).
    static std::string SupportEmailLink(const std::string& address, const std::string& body);
    static std::string EscapeUriString(const std::string& text);
    static SupportDeviceDescription CurrentDevice();

    // The localised label of a language toggle: "EN", "简", "繁", or empty.
    static std::string LanguageLabel(const std::string& code);
    // Makes `code` the selected language (nothing when it already is): the localisation system,
    // the preferences and the analytics event "selected_locale".
    static void SwitchLocale(const std::string& code);

    bool OnBackPressed() override { return true; }
    void OnActivated() override { View::OnActivated(); }
    void OnDestroyed() override;
    void OnStarted() override;

private:
    void SetupLanguageSection();
    void RefreshFooter();

    std::shared_ptr<SettingsViewModel> pViewModel;
    engine::SubscriptionBag bindings_;
};
