/*
 * Decides whether key presses belong to a text field by looking for an InputField on the selected
 * object; no event system or no selection gives false.
 */
#include "bodytracking/devtools/UiUtils.h"

#include "engine/core/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"

namespace Lumo {

bool UiUtils::IsEnteringText() {
    engine::ui::EventSystem* events = engine::ui::EventSystem::current();
    engine::GameObject* selected = events ? events->currentSelectedGameObject() : nullptr;
    return selected && selected->GetComponent<engine::ui::InputField>();
}

}  // namespace Lumo
