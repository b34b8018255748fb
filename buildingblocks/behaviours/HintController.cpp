/*
 * Fills in the text before showing the container, then schedules the removal by name, which relies
 * on the constructor having registered that name with the same constant.
 */
#include "buildingblocks/behaviours/HintController.h"

namespace Fizzmoor::Common {

HintController::HintController() {
    RegisterInvokable(kDestroySelf, [this] { DestroySelf(); });
}

void HintController::OnStarted() {
    const std::string text = localizedHintText.key.empty() ? hintText : localizedHintText.GetLocalizedString();
    if (textField) textField->SetText(text);
    if (container) container->SetActive(true);
    Invoke(kDestroySelf, duration);
}

void HintController::DestroySelf() { engine::Destroy(&gameObject()); }

}  // namespace Fizzmoor::Common
