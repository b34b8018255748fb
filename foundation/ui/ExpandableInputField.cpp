/*
 * Copies text one way, from the field to the container; if either is missing, nothing is copied.
 */
#include "foundation/ui/ExpandableInputField.h"

#include "engine/core/GameObject.h"

#include "engine/ui/InputField.h"

void ExpandableInputField::UpdateContainer(const std::string& text) {
    if (engine::ui::Text* container = containerText.get()) container->SetText(text);
}

void ExpandableInputField::OnCreated() {
    if (auto* field = GetComponent<engine::ui::InputField>()) UpdateContainer(field->text());
}
