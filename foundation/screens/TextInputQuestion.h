#pragma once

#include "engine/anim/TweenAnimation.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "foundation/screens/SurveyQuestion.h"

#include <string>

// A question answered by typing. In the e-mail format the (lower-cased) text must be a plain
// e-mail address to proceed; a refused one turns the entry red and shakes it.
class TextInputQuestion : public SurveyQuestion {
public:
    enum class TextFormat { Email = 0, FreeForm = 1, Number = 2 };
    static constexpr glm::vec4 kInvalidColor{0.93f, 0.30f, 0.30f, 1.0f};

    std::string inputText;
    TextFormat format = TextFormat::FreeForm;
    engine::Ref<engine::ui::InputField> inputField;
    engine::Ref<engine::ui::Image> textInputImage;
    engine::Ref<engine::TweenAnimation> tween;  // the shake

    // The whole text against the common address pattern (atext runs joined by dots, "@", dotted
    // labels of letters and digits with inner hyphens); `text` is expected lower-case.
    static bool IsEmailAddress(const std::string& text);

    // Copies the field's text.
    void DidInputText();

    bool CanProceed() override;
    bool HasAnswered() const override { return !inputText.empty(); }
    std::optional<nlohmann::ordered_json> AnswerDict() const override;

    void OnStarted() override;

private:
    glm::vec4 validColor_{1.0f};
};
