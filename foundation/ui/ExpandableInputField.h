#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

#include <string>

// An input field that grows with its text: the hidden `containerText` carries the same text and
// gives the field its height. UpdateContainer is wired to the field's change event.
class ExpandableInputField : public engine::Component {
public:
    engine::Ref<engine::ui::Text> containerText;

    void UpdateContainer(const std::string& text);
    // Copies the field's current text once (the field may come with text).
    void OnCreated() override;
};
