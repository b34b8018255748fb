#pragma once

#include "foundation/screens/SingleChoiceQuestion.h"

#include <vector>

// Any number of options, answered in the order they were selected.
class MultipleChoiceQuestion : public SelectionQuestion {
public:
    std::vector<engine::Ref<SurveyOption>> selectedAnswers;

    bool HasAnswered() const override;
    std::optional<nlohmann::ordered_json> AnswerDict() const override;
    void SelectOption(SurveyOption& option) override;
    void DeselectOption(SurveyOption& option) override;
};
