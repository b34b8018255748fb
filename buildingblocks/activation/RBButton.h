#pragma once

#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"

#include <glm/vec4.hpp>

#include <optional>
#include <vector>

namespace Fizzmoor::Common {

// A button whose extra graphics follow its state: after the standard transition of each state
// change, every graphic gets disabledColor while disabled and normalColor otherwise.
class RBButton : public engine::ui::Button {
public:
    std::vector<engine::Ref<engine::ui::Graphic>> graphics;
    glm::vec4 normalColor{1.0f};
    glm::vec4 disabledColor{0.5f, 0.5f, 0.5f, 1.0f};

    void OnActivated() override;
    void OnLateFrame() override;

private:
    void ApplyGraphics(SelectionState state);

    std::optional<SelectionState> shown_;
};

}  // namespace Fizzmoor::Common
