/*
 * Looks up the components behind the button's two images and its text once on creation; an unset
 * object leaves its component reference unchanged.
 */
#include "landing/screens/GameTileDetailsNotifyMeButton.h"

namespace Fizzmoor::Common {

void GameTileDetailsNotifyMeButton::OnCreated() {
    if (callToActionImageGO) callToActionImage = callToActionImageGO->GetComponent<engine::ui::ProceduralImage>();
    if (allSetImageGO) allSetImage = allSetImageGO->GetComponent<engine::ui::ProceduralImage>();
    if (textGO) text = textGO->GetComponent<engine::ui::Text>();
}

}  // namespace Fizzmoor::Common
