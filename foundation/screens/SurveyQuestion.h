#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

class SingleChoiceQuestion;
class SurveyOption;

// Base of every survey question: its analytics key, an optional rule that shows it only when an
// earlier single-choice question has a given answer, and the three rules the survey walks by.
class SurveyQuestion : public engine::Component {
public:
    enum class QuestionType { SingleChoice = 0, MultipleChoice = 1, TextInput = 2 };
    // Both empty: the question is always shown.
    struct DependentQuestion {
        engine::Ref<SingleChoiceQuestion> question;
        engine::Ref<SurveyOption> answer;
    };

    QuestionType type = QuestionType::SingleChoice;  // screen data
    engine::Ref<engine::ui::Text> titleLabel;        // screen data
    std::string questionId;
    std::string title;          // screen data
    bool isCompulsory = false;  // screen data
    DependentQuestion dependentQuestion;

    virtual bool CanProceed() { return true; }
    virtual bool HasAnswered() const { return false; }
    // {questionId: answer}; none while unanswered.
    virtual std::optional<nlohmann::ordered_json> AnswerDict() const { return std::nullopt; }

    // The upward messages of the question's options; questions without options ignore them.
    virtual void SelectOption(SurveyOption& option) { (void)option; }
    virtual void DeselectOption(SurveyOption& option) { (void)option; }

    // No rule, or the rule's question has exactly the rule's answer selected.
    bool IsShownByDependency() const;
};
