#pragma once

#include "engine/core/Prefab.h"
#include "foundation/screens/SurveyOption.h"
#include "foundation/screens/SurveyQuestion.h"

#include <optional>
#include <vector>

// A question answered by choosing among options (screen data).
class SelectionQuestion : public SurveyQuestion {
public:
    std::optional<engine::Prefab> optionTemplate;     // screen data
    std::vector<engine::Ref<engine::GameObject>> options;  // screen data
};

// One option at most: selecting another turns the previous one off.
class SingleChoiceQuestion : public SelectionQuestion {
public:
    engine::Ref<SurveyOption> selectedAnswer;

    bool HasAnswered() const override { return static_cast<bool>(selectedAnswer); }
    std::optional<nlohmann::ordered_json> AnswerDict() const override;
    void SelectOption(SurveyOption& option) override;
    void DeselectOption(SurveyOption& option) override;
};
