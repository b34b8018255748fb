/*
 * Deactivates its own object after publishing the OK tap, so the same popup can be filled and
 * shown again.
 */
#include "landing/screens/MessagePopUp.h"

#include "engine/core/GameObject.h"

namespace Fizzmoor::Common {

void MessagePopUp::Setup(const std::string& message) {
    if (bodyText) bodyText->SetText(message);
}

void MessagePopUp::OnTapOk() {
    onTapOk.Publish({});
    Close();
}

void MessagePopUp::Close() { gameObject().SetActive(false); }

}  // namespace Fizzmoor::Common
