#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "foundation/appstate/RemoteConfigManager.h"
#include "foundation/screens/SettingsUtils.h"
#include "foundation/screens/SettingsView.h"
#include "foundation/screens/SettingsViewModel.h"
#include "foundation/screens/tests/ScreensFixture.h"

#include <cctype>

using engine::GameObject;

namespace {

// Adds to the shared fixture a hand-built object tree that stands in for the settings prefab, plus
// a reader for toggle labels. Each test that needs a screen builds its own.
class SettingsViewTest : public ScreensFixture {
protected:
    // A settings screen with a save-video switch, a footer and one toggle (with a label) per code.
    SettingsView& MakeScreen(const std::vector<std::string>& toggleCodes) {
        // The view is added once its children exist, and its fields are filled before returning,
        // so the first frame a test runs finds every reference in place.
        GameObject& root = GameObject::Create("Settings");
        root.AddComponent<engine::ui::Canvas>();
        root.AddComponent<engine::ui::CanvasGroup>();
        GameObject& switchObject = GameObject::Create("SaveVideo", &root);
        switchObject.AddComponent<engine::ui::Button>();
        auto& toggle = switchObject.AddComponent<Switch>();
        GameObject& footer = GameObject::Create("Footer", &root);
        auto& footerText = footer.AddComponent<engine::ui::Text>();
        auto& footerString = footer.AddComponent<LocalizedStringComponent>();
        engine::Ref<engine::ui::Text> footerLabel(&footerText);
        // The lambda holds a Ref and tests it before use, so a string update that arrives after
        // the text component is gone is dropped instead of writing through a dead pointer.
        footerString.updateString.Add([footerLabel](const std::string& text) {
            if (footerLabel) footerLabel->SetText(text);
        });
        GameObject& contact = GameObject::Create("Contact", &root);
        auto& contactButton = contact.AddComponent<engine::ui::Button>();
        auto& view = root.AddComponent<SettingsView>();
        view.toggleSwtich = &toggle;
        view.footerStringEvent = &footerString;
        view.contactSupport = &contactButton;
        // Toggle i belongs to code i. The code goes only into the object's name and the label
        // starts without text, so any label text a test reads later was written by the view.
        for (const std::string& code : toggleCodes) {
            GameObject& object = GameObject::Create("Language " + code, &root);
            view.languageToggles.emplace_back(&object.AddComponent<engine::ui::Toggle>());
            GameObject::Create("Label", &object).AddComponent<engine::ui::Text>();
        }
        return view;
    }
    // Needs a toggle that has a text below it, as those from MakeScreen do, because the result of
    // the search is used without a null check.
    static std::string Label(engine::ui::Toggle& toggle) {
        return toggle.gameObject().GetComponentInChildren<engine::ui::Text>(true)->text();
    }
};

TEST_F(SettingsViewTest, SupportMailBodyAndLinkByteForByte) {
    SettingsView::SupportDeviceDescription device;
    // The ampersand is here for the link check below: left raw, it would end the body parameter of
    // the mail link and cut the text short. It must come out as %26.
    device.deviceModel = "ThinkPad X1 & Co";
    device.osVersion = "Debian GNU/Linux 12";
    device.appVersion = "2.3.4";
    device.identifier = "user42AbC0";
    device.freeStorageMegabytes = 51234;
    device.config = "Zx9QeyJhIjoxfQ==";
    const std::string body = SettingsView::SupportEmailBody(device);
    EXPECT_EQ(body,
              "\n\n- - - -\n\nDevice model: ThinkPad X1 & Co\nOS version: Debian GNU/Linux 12\nApp version: 2.3.4\n"
              "Identifier: user42AbC0\nDevice storage remaining: 51234 MB\nConfig: Zx9QeyJhIjoxfQ==Contact Support");
    // Spaces become %20, line breaks %0A and the ampersand %26, while colon, slash and equals sign
    // stay as they are. A change to the set of escaped characters shows up here as a byte
    // difference.
    EXPECT_EQ(SettingsView::SupportEmailLink("support@jollyhop.app", body),
              "mailto:support@jollyhop.app?body=%0A%0A-%20-%20-%20-%0A%0ADevice%20model:%20ThinkPad%20X1%20%26%20Co%0A"
              "OS%20version:%20Debian%20GNU/Linux%2012%0AApp%20version:%202.3.4%0AIdentifier:%20user42AbC0%0A"
              "Device%20storage%20remaining:%2051234%20MB%0AConfig:%20Zx9QeyJhIjoxfQ==Contact%20Support");
}

TEST_F(SettingsViewTest, ContactSupportOpensTheMailWithTheDeviceFactsAndReportsIt) {
    device->os = "TestOS 9";
    SettingsView::OnContactSupport();
    ASSERT_EQ(opener->urls.size(), 1u);
    const std::string& url = opener->urls[0];
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the URL begins with this text. The device model itself is left out of the comparison.
    EXPECT_EQ(url.rfind("mailto:" + SettingsView::GetSupportEmail() + "?body=%0A%0A-%20-%20-%20-%0A%0ADevice%20model:", 0), 0u) << url;
    // The expected text stops right after the identifier's label, because the suffix added to a
    // user id differs from call to call.
    EXPECT_NE(url.find("OS%20version:%20TestOS%209%0AApp%20version:%202.3.4%0AIdentifier:%20"), std::string::npos) << url;
    EXPECT_NE(url.find("%20MB%0AConfig:%20"), std::string::npos);
    EXPECT_EQ(EventNames().back(), "tap_contact_support");
}

TEST_F(SettingsViewTest, ObfuscatedIdsAndConfig) {
    EXPECT_EQ(SettingsView::ObfuscateUserId(""), "") << "no suffix for an empty id";
    bool sawLower = false, sawUpper = false;
    // A suffix of four characters can lack one letter case or hold digits only, so the two flags
    // gather over all 40 ids, 160 characters in total, and are checked after the loop. Each id is
    // the three given characters plus four more, hence length 7.
    for (int i = 0; i < 40; ++i) {
        const std::string id = SettingsView::ObfuscateUserId("abc");
        ASSERT_EQ(id.size(), 7u);
        EXPECT_EQ(id.substr(0, 3), "abc");
        for (char c : id.substr(3)) {
            // The cast to unsigned char is needed because toupper has undefined behaviour for
            // negative values, which a plain char can hold. Folding the case first lets one range
            // check cover both a to v and A to V.
            const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            EXPECT_TRUE((upper >= 'A' && upper <= 'V') || (c >= '0' && c <= '9')) << id;
            sawLower |= std::islower(static_cast<unsigned char>(c)) != 0;
            sawUpper |= std::isupper(static_cast<unsigned char>(c)) != 0;
        }
    }
    EXPECT_TRUE(sawLower && sawUpper);

    const std::string config = SettingsView::ObfuscateRemoteConfig();
    // Stops the test here if nothing follows the four leading characters, since the decoding below
    // starts at offset 4.
    ASSERT_GT(config.size(), 4u);
    for (char c : config.substr(0, 4)) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)));
    // Decode the Base64 part and compare with the configuration's JSON.
    const std::string table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string decoded;
    int bits = 0, value = 0;
    for (char c : config.substr(4)) {
        if (c == '=') break;
        value = (value << 6) | static_cast<int>(table.find(c));
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            decoded += static_cast<char>((value >> bits) & 0xFF);
        }
    }
    EXPECT_EQ(decoded, RemoteConfigManager::instance().ToJson());
}

TEST_F(SettingsViewTest, SupportAddressByPlatformAndBuild) {
    struct Case {
        const char* platform;
        bool china;
        const char* address;
    };
    // The China flag outranks the platform: all three rows that set it expect the same address.
    // Without it, LinuxPlayer has no address of its own and gets the general one.
    const Case cases[] = {
        {"OSXPlayer", false, "support-mac@jollyhop.app"},     {"WindowsPlayer", false, "support-windows@jollyhop.app"},
        {"IPhonePlayer", false, "support-ios@jollyhop.app"},  {"Android", false, "support-android@jollyhop.app"},
        {"LinuxPlayer", false, "support@jollyhop.app"},       {"Android", true, "support-cn@jollyhop.app"},
        {"OSXPlayer", true, "support-cn@jollyhop.app"},       {"LinuxPlayer", true, "support-cn@jollyhop.app"},
    };
    for (const Case& c : cases) {
        // Emptied for each row, otherwise the message logged for the first LinuxPlayer row would
        // still be found when the later rows are checked.
        test.log().Clear();
        EXPECT_EQ(SettingsView::GetSupportEmail(c.platform, c.china), c.address) << c.platform << " " << c.china;
        const bool logged = test.log().Contains("Unrecognized platform for getting support email. Platform: LinuxPlayer");
        // The warning is expected for one row only, LinuxPlayer outside China. With the China flag
        // set the platform's name does not matter, so nothing may be logged.
        EXPECT_EQ(logged, std::string(c.platform) == "LinuxPlayer" && !c.china) << c.platform;
    }
}

TEST_F(SettingsViewTest, SaveVideoIsStoredOnlyWhenThePlayerChangesTheSwitch) {
    SettingsView& view = MakeScreen({});
    auto model = std::make_shared<SettingsViewModel>();
    view.SetViewModel(model);
    test.RunFrames(1);
    EXPECT_FALSE(model->saveVideo.Value()) << "the build switch is off";
    // The fallback of -1 tells "never written" apart from a stored 0, which the second press below
    // must leave behind.
    EXPECT_EQ(PlayerPrefsStore::store().GetInt(PlayerPrefsStore::Key::saveSession, -1), -1)
        << "opening the screen stores nothing";
    EXPECT_FALSE(view.toggleSwtich->value.Value());

    // One press has to travel from the button through the switch to the model and on to the store,
    // all without another frame.
    view.toggleSwtich->button->Press();
    EXPECT_TRUE(model->saveVideo.Value());
    EXPECT_EQ(PlayerPrefsStore::store().GetInt(PlayerPrefsStore::Key::saveSession, -1), 1);
    view.toggleSwtich->button->Press();
    EXPECT_EQ(PlayerPrefsStore::store().GetInt(PlayerPrefsStore::Key::saveSession, -1), 0);

    bool sawSaveVideo = false;
    for (const auto& record : product->records()) {
        // The type is tested first, so the properties are looked into only for people_set records.
        if (record["type"] == "people_set" && record["properties"].contains("save_video")) sawSaveVideo = true;
    }
    EXPECT_TRUE(sawSaveVideo);
    EXPECT_EQ(view.version, "2.3.4");
    // Holds just the opening link tag. The link text and the closing tag in the footer checked
    // below come from the rest of the string.
    EXPECT_EQ(view.privacy, "<link=\"https://www.jollyhop.app/privacy\">");
    const std::string footer = view.footerStringEvent->gameObject().GetComponent<engine::ui::Text>()->text();
    EXPECT_FALSE(test.log().Contains("no argument for placeholder")) << "never looked up without its arguments";
    EXPECT_EQ(footer, "Version 2.3.4 · <link=\"https://www.jollyhop.app/privacy\">Privacy Policy</link> · "
                      "<link=\"https://www.jollyhop.app/terms\">Terms of Use</link>");
    EXPECT_EQ(EventNames().front(), "visit_settings");
}

TEST_F(SettingsViewTest, LanguageTogglesFollowTheAvailableLocales) {
    const std::vector<engine::Locale> locales = tables().AvailableLocales();
    std::vector<std::string> codes;
    for (const auto& locale : locales) codes.push_back(locale.Code());
    // The checks below address toggles by position, so the test stops if the locales come in
    // another order.
    ASSERT_EQ(codes, (std::vector<std::string>{"en", "zh-Hans", "zh-Hant", "ja"}));
    SettingsView& view = MakeScreen(codes);
    test.RunFrames(1);
    EXPECT_EQ(Label(*view.languageToggles[0]), "EN");
    EXPECT_EQ(Label(*view.languageToggles[1]), "简");
    EXPECT_EQ(Label(*view.languageToggles[2]), "繁");
    EXPECT_EQ(Label(*view.languageToggles[3]), "") << "no label for another code";
    EXPECT_TRUE(view.languageToggles[0]->isOn()) << "the selected language";
    EXPECT_EQ(view.languageToggles[0]->gameObject().GetComponentInChildren<engine::ui::Text>(true)->color(),
              glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(view.languageTogglesDict.size(), 4u);

    // Drops the events sent while the screen opened, so that the checks below see only what the
    // toggles cause.
    product->ClearRecords();
    // Switching off and on again makes the toggle change twice while the language stays the same,
    // which must not count as a selection.
    view.languageToggles[0]->SetIsOn(false);
    view.languageToggles[0]->SetIsOn(true);
    EXPECT_TRUE(EventNames().empty()) << "the selected language again sends nothing";

    view.languageToggles[3]->SetIsOn(true);
    EXPECT_EQ(tables().SelectedLocale().Code(), "ja");
    EXPECT_EQ(PlayerPrefsStore::store().GetString("selected-locale", ""), "ja");
    ASSERT_EQ(EventNames(), (std::vector<std::string>{"selected_locale"}));
    EXPECT_EQ(LastEvent("selected_locale")["locale"], "ja");
}

TEST_F(SettingsViewTest, ToggleCountDifferentFromTheLocalesLeavesTheSectionInert) {
    // Two toggles against the four locales of the fixture. The view must then register none of
    // them, so switching one on leaves the language at "en".
    SettingsView& view = MakeScreen({"en", "ja"});
    test.RunFrames(1);
    EXPECT_TRUE(test.log().Contains("The number of language toggles is not equal to the number of available locales!"));
    EXPECT_TRUE(view.languageTogglesDict.empty());
    view.languageToggles[1]->SetIsOn(true);
    EXPECT_EQ(tables().SelectedLocale().Code(), "en");
}

TEST_F(SettingsViewTest, ButtonsPublishOrOpenTheirPages) {
    SettingsView& view = MakeScreen({});
    auto model = std::make_shared<SettingsViewModel>();
    view.SetViewModel(model);
    int closes = 0, videos = 0, tv = 0;
    model->onTapClose.Subscribe([&](const EmptyMessage&) { ++closes; });
    model->onTapWatchVideo.Subscribe([&](const EmptyMessage&) { ++videos; });
    model->onTapTVHelp.Subscribe([&](const EmptyMessage&) { ++tv; });
    test.RunFrames(1);
    view.OnTapCloseButton();
    view.OnWatchVideo();
    view.OnTVHelp();
    view.OnOpenFAQs();
    view.OnInstagram();
    // Goes through the button rather than the handler, which also proves that the view connected
    // the two.
    view.contactSupport->Press();
    EXPECT_EQ(closes + videos + tv, 3);
    // URLs are kept in call order: FAQs, Instagram, mail. The three calls before them must open
    // nothing, or these positions would shift.
    EXPECT_EQ(opener->urls[0], "https://www.jollyhop.app/help");
    EXPECT_EQ(opener->urls[1], "https://www.instagram.com/jollyhopgame");
    EXPECT_EQ(opener->urls[2].rfind("mailto:", 0), 0u);
    const auto names = EventNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "tap_watch_setup_video"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "tap_faqs"), names.end());
    EXPECT_TRUE(view.OnBackPressed());

    SettingsUtils::OpenSettingsApp();
    EXPECT_EQ(opener->settingsOpened, 1);
}

}  // namespace
