/*
 * Holds the display rule shared by all questions and the answer keeping of the two choice types.
 * Options report their taps through SelectOption and DeselectOption; the survey later reads
 * HasAnswered and AnswerDict.
 */
#include "foundation/screens/SurveyQuestion.h"

#include "engine/core/GameObject.h"
#include "foundation/screens/MultipleChoiceQuestion.h"
#include "foundation/screens/SingleChoiceQuestion.h"
#include "foundation/screens/SurveyOption.h"

#include <algorithm>

// Compares the option object, not its value. A rule with only one half set never holds, and the
// null checks keep an unanswered question from matching an empty answer.
bool SurveyQuestion::IsShownByDependency() const {
    if (!dependentQuestion.question && !dependentQuestion.answer) return true;
    const SingleChoiceQuestion* question = dependentQuestion.question.get();
    const SurveyOption* answer = dependentQuestion.answer.get();
    return question && answer && question->selectedAnswer.get() == answer;
}

std::optional<nlohmann::ordered_json> SingleChoiceQuestion::AnswerDict() const {
    const SurveyOption* answer = selectedAnswer.get();
    if (!answer) return std::nullopt;
    return nlohmann::ordered_json{{questionId, answer->value}};
}

void SingleChoiceQuestion::SelectOption(SurveyOption& option) {
    SurveyOption* previous = selectedAnswer.get();
    // Clearing the flag does not call DeselectOption, so the reference is replaced here.
    if (previous && previous != &option) previous->isSelected = false;
    selectedAnswer = &option;
}

void SingleChoiceQuestion::DeselectOption(SurveyOption& option) {
    // An option that is no longer the current answer must not clear its successor.
    if (selectedAnswer.get() == &option) selectedAnswer = nullptr;
}

bool MultipleChoiceQuestion::HasAnswered() const {
    return std::any_of(selectedAnswers.begin(), selectedAnswers.end(), [](const auto& option) { return option.get(); });
}

std::optional<nlohmann::ordered_json> MultipleChoiceQuestion::AnswerDict() const {
    nlohmann::ordered_json values = nlohmann::ordered_json::array();
    for (const auto& option : selectedAnswers) {
        if (const SurveyOption* o = option.get()) values.push_back(o->value);
    }
    // Values keep the order of selection, as in {"q1": ["b", "a"]}.
    if (values.empty()) return std::nullopt;
    return nlohmann::ordered_json{{questionId, values}};
}

void MultipleChoiceQuestion::SelectOption(SurveyOption& option) {
    for (const auto& selected : selectedAnswers) {
        if (selected.get() == &option) return;
    }
    selectedAnswers.emplace_back(&option);
}

void MultipleChoiceQuestion::DeselectOption(SurveyOption& option) {
    std::erase_if(selectedAnswers, [&option](const engine::Ref<SurveyOption>& selected) {
        // Also drops references whose option no longer exists.
        return !selected.get() || selected.get() == &option;
    });
}
