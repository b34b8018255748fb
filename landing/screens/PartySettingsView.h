#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "foundation/messaging/AsyncMessageBroker.h"
#include "foundation/views/EmptyMessage.h"
#include "foundation/views/View.h"

#include <string>

namespace Fizzmoor::Common {

// The landing's settings screen. Its buttons publish on its streams (the landing decides what
// follows) or act themselves: help centre page, support e-mail, quit. Main thread.
class PartySettingsView : public View {
public:
    engine::Ref<engine::GameObject> mobileSettingsPopup;
    engine::Ref<engine::GameObject> desktopSettingsPopup;
    // The product's help-centre page (a setting of the product).
    std::string helpCenterUrl = "https://www.jollyhop.com/help";
    AsyncMessageBroker<EmptyMessage> onTapClose;
    AsyncMessageBroker<EmptyMessage> onTapTVSetup;
    AsyncMessageBroker<EmptyMessage> onTapLanguageSettings;

    void OnStarted() override;
    // Escape (the back key) is the close button; the owner closes the screen.
    bool OnBackPressed() override {
        TapClose();
        return false;
    }
    void TapClose();
    void TapTVSetupEducation();
    void TapLanguage();
    void TapHelpCenter();
    void TapContactUs();
    void TapQuitButton();
    void TapPrivacy() {}
    void TapTnC() {}
};

}  // namespace Fizzmoor::Common
