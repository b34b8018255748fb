/*
 * Takes the learn-more button's whole object off the screen once, at start; a later configuration
 * change has no effect here.
 */
#include "landing/screens/MobileSettingsPopupView.h"

#include "engine/core/GameObject.h"
#include "foundation/config/GlobalConfig.h"

namespace Fizzmoor::Common {

void MobileSettingsPopupView::OnStarted() {
    if (GlobalConfig::instance().hideAllOnboardingPrompts && learnMoreButton) learnMoreButton->gameObject().SetActive(false);
}

}  // namespace Fizzmoor::Common
