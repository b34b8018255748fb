/*
 * Fills the TV help screen once when it starts and turns its taps into messages, a web page and
 * analytics events. The device kind, worked out from the screen's size and density, picks both the
 * word put into the cable text and the background picture. Close and view-products taps go through
 * the view model to whoever subscribed, so the view itself opens no other screen.
 */
#include "foundation/screens/TVHelpView.h"

#include "engine/ui/UiSystem.h"
#include "foundation/analytics/AnalyticsManager.h"
#include "foundation/config/AppLinks.h"
#include "platform/url/UrlOpener.h"

DeviceType TVHelpView::CurrentDeviceType() {
    const glm::vec2 screen = engine::ui::UiSystem::screenSize();
    return DeviceTypeChecker::GetDeviceType(static_cast<int>(screen.x), static_cast<int>(screen.y),
                                            engine::ui::UiSystem::screenDpi());
}

void TVHelpView::OnStarted() {
    View::OnStarted();
    const DeviceType type = CurrentDeviceType();
    // The word is itself a string table entry, so the cable sentence gets a localized "phone" or
    // "tablet" through its named "device" argument.
    const LocalizedStringKey::LocalizationStringEntry word{LocalizationTableName::Main,
                                                           type == DeviceType::Phone ? "phone" : "tablet"};
    if (engine::ui::Text* cable = cableLabel.get()) {
        cable->SetText(cableString.GetLocalizedString(engine::FormatArgument::Named{{"device", word.GetLocalizedString()}}));
    }
    if (engine::ui::Text* mirror = mirrorLabel.get()) mirror->SetText(androidMirrorString.GetLocalizedString());
    if (engine::ui::Image* background = backgroundImage.get()) {
        background->SetSprite(type == DeviceType::Tablet ? androidTabletBackground : androidPhoneBackground);
    }
    AnalyticsManager::shared().VisitTVHelp();
}

void TVHelpView::OnTapCloseButton() {
    if (viewModel) viewModel->onTapClose.Publish({});
}

void TVHelpView::OnTapViewProductsButton() {
    if (viewModel) viewModel->onTapViewProducts.Publish({});
    AnalyticsManager::shared().DidTapSeeProducts();
}

void TVHelpView::OnTapLearnMore() {
    platform::UrlOpener::OpenUrl(AppLinks::tvConnectionHelp);
    AnalyticsManager::shared().DidTapTVHelpLearnMore();
}
