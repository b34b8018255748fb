#pragma once

#include "engine/anim/Tween.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "engine/ui/CanvasGroup.h"
#include "foundation/screens/SurveyQuestion.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A questionnaire overlay: a welcome page, a question page showing one question at a time, and a
// thank-you page. StartSurvey fades it in; the question walk skips questions whose rule does not
// hold and reports every step to analytics; completing, skipping or terminating reports the end,
// fades out and destroys the overlay. Answers leave only as analytics events. A call that comes
// out of order (no questions, after the end) is logged and ignored. Main thread.
//
// Lifecycle: created -> started (faded in) -> walking questions -> [thank-you page 2 s] ->
// dismissed (fading out) -> destroyed.
class SurveyManager : public engine::Component {
public:
    static constexpr const char* kCompleteSurvey = "CompleteSurvey";
    static constexpr float kThankYouSeconds = 2.0f;

    std::optional<engine::Prefab> singleChoiceQuestionTemplate;    // screen data
    std::optional<engine::Prefab> multipleChoiceQuestionTemplate;  // screen data
    std::optional<engine::Prefab> textInputQuestionTemplate;       // screen data
    std::string surveyId;
    engine::Ref<engine::GameObject> welcomePage;
    bool showWelcomePage = true;
    engine::Ref<engine::GameObject> thankYouPage;
    bool showThankYouPage = true;
    engine::Ref<engine::GameObject> questionPage;
    std::vector<engine::Ref<SurveyQuestion>> questions;
    engine::Ref<engine::ui::CanvasGroup> canvasGroup;
    float fadeInDuration = 0.5f;
    float fadeOutDuration = 0.3f;
    engine::Event<> onSkipSurvey;
    engine::Event<> onTerminateSurvey;
    engine::Event<> onCompleteSurvey;
    engine::Event<SurveyQuestion&> onAnswerQuestion;
    engine::Event<SurveyQuestion&> onSkipQuestion;
    int32_t currQuestionIndex = 0;

    void StartSurvey();
    void SkipSurvey();
    void TerminateSurvey();
    void StartQuestions();
    void ProceedToNextQuestion(bool shouldSkip);
    void CompleteSurvey();
    void DismissSurvey(bool hasStarted, bool hasCompleted);

    // Whether a dismissal has begun (the overlay is fading out or gone).
    bool isDismissed() const { return dismissed_; }

    void OnCreated() override;
    void OnStarted() override;

private:
    SurveyQuestion* Question(int index) const;
    void ShowOnly(int index);
    void Fade(float to, float duration, bool destroyAfter);

    bool dismissed_ = false;
    bool completing_ = false;
    engine::TweenPtr fade_;
};
