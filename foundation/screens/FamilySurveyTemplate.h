#pragma once

#include "engine/core/Prefab.h"

// The scene data of the family survey overlay: a welcome page, three questions (who the player
// plays with, what they would like more of, and an e-mail address for news) with next and skip,
// and a thank-you page, wired to the SurveyManager and its options.
class FamilySurveyTemplate {
public:
    static constexpr const char* kSurveyId = "family_survey_2026";
    static engine::Prefab Make();
};
