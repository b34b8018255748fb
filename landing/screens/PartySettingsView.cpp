/*
 * Turns taps into stream messages, analytics events or platform calls. Close and language only
 * publish and leave the navigation to subscribers; TV setup publishes and then also tracks. Help,
 * contact and quit act from here.
 */
#include "landing/screens/PartySettingsView.h"

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "foundation/analytics/AnalyticsManager.h"
#include "foundation/screens/SettingsView.h"
#include "platform/url/UrlOpener.h"

namespace Fizzmoor::Common {

void PartySettingsView::OnStarted() {
    View::OnStarted();
    // Both parts are set explicitly, so the result is the same however the scene stored them.
    if (desktopSettingsPopup) desktopSettingsPopup->SetActive(false);
    if (mobileSettingsPopup) mobileSettingsPopup->SetActive(true);
}

void PartySettingsView::TapClose() { onTapClose.Publish({}); }

void PartySettingsView::TapTVSetupEducation() {
    onTapTVSetup.Publish({});
    AnalyticsManager::shared().TapTvSetupTutorial();
}

void PartySettingsView::TapLanguage() { onTapLanguageSettings.Publish({}); }

void PartySettingsView::TapHelpCenter() {
    // A failed open is only logged; the screen stays as it is.
    if (!platform::UrlOpener::OpenUrl(helpCenterUrl)) engine::LogError("PartySettingsView: could not open the help centre page");
}

void PartySettingsView::TapContactUs() {
    SettingsView::OnContactSupport();
    AnalyticsManager::shared().TapContactUs();
}

void PartySettingsView::TapQuitButton() {
    // The event goes out before the quit, so it is not lost with the app.
    AnalyticsManager::shared().TapQuit();
    if (engine::Engine* current = engine::Engine::Current()) current->RequestQuit();
}

}  // namespace Fizzmoor::Common
