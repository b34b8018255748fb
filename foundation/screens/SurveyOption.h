#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reactive/ReactiveProperty.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <string>

// One answer button of a survey question. A tap flips `isSelected` and tells the question above
// it (SelectOption or DeselectOption); the button redraws on every change of `isSelected`.
class SurveyOption : public engine::Component {
public:
    static constexpr glm::vec4 kSelectedFill{1.0f, 1.0f, 1.0f, 0.25f};
    static constexpr glm::vec4 kSelectedAccent{0.84705883f, 1.0f, 0.0f, 1.0f};
    static constexpr glm::vec4 kIdleFill{1.0f, 1.0f, 1.0f, 0.0f};
    static constexpr glm::vec4 kIdleAccent{1.0f, 1.0f, 1.0f, 1.0f};

    std::string value;  // sent as the answer
    engine::Ref<engine::ui::Image> buttonImage;
    engine::Ref<engine::ui::Image> buttonBorder;
    engine::Ref<engine::ui::Text> buttonText;
    engine::ReactiveProperty<bool> isSelected{false};

    void DidSelectOption();

    void OnStarted() override;

private:
    void Redraw(bool selected);
};
