/*
 * Runs a survey from fade-in to destruction. The questions are collected from the child objects at
 * start, and currQuestionIndex marks the one being walked; each step fires an event and, for an
 * answer, an analytics record. Completing, skipping and terminating all end in DismissSurvey,
 * which sets dismissed_ once and starts the fade that destroys the object. completing_ covers the
 * gap before that, while the thank-you page waits for its timer.
 */
#include "foundation/screens/SurveyManager.h"

#include "engine/anim/Tweens.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/UiSystem.h"
#include "foundation/analytics/AnalyticsManager.h"
#include "foundation/logging/Logger.h"

#include <fmt/format.h>

namespace {

// Pages are optional screen data, so an empty reference is passed over.
void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* o = object.get()) o->SetActive(shown);
}

}  // namespace

// The delayed call in ProceedToNextQuestion and the cancel in DismissSurvey find this callback by
// its name, so it is registered at creation.
void SurveyManager::OnCreated() { RegisterInvokable(kCompleteSurvey, [this] { CompleteSurvey(); }); }

void SurveyManager::OnStarted() {
    if (surveyId.empty()) Logger::LogError("SurveyId is not provided.");
    // The list is rebuilt from the children, replacing whatever it held, so their order is the
    // survey's order.
    questions.clear();
    for (SurveyQuestion* question : gameObject().GetComponentsInChildren<SurveyQuestion>(true)) questions.emplace_back(question);
    if (auto* scaler = GetComponent<engine::ui::CanvasScaler>()) {
        const glm::vec2 screen = engine::ui::UiSystem::screenSize();
        // The limit is 16:9. A 1024x768 screen (1.33) matches with 0.3, mostly by width; 1920x1080
        // and wider screens match by height alone.
        scaler->SetMatchWidthOrHeight(screen.x / screen.y < 1.7777778f ? 0.3f : 1.0f);
    }
    if (engine::ui::CanvasGroup* group = canvasGroup.get()) group->SetAlpha(0.0f);
    ShowOnly(0);
}

SurveyQuestion* SurveyManager::Question(int index) const {
    if (index < 0 || index >= static_cast<int>(questions.size())) return nullptr;
    return questions[static_cast<size_t>(index)].get();
}

void SurveyManager::ShowOnly(int index) {
    for (int i = 0; i < static_cast<int>(questions.size()); ++i) {
        if (SurveyQuestion* question = Question(i)) question->gameObject().SetActive(i == index);
    }
}

// Only one fade runs at a time: the previous one is killed first, so a dismissal during the
// fade-in does not leave two tweens writing the same alpha.
void SurveyManager::Fade(float to, float duration, bool destroyAfter) {
    if (fade_) fade_->Kill();
    fade_.reset();
    engine::ui::CanvasGroup* group = canvasGroup.get();
    // Without a canvas group there is nothing to animate, but a dismissal must still destroy the
    // overlay, so it does so at once.
    if (!group) {
        if (destroyAfter) engine::Destroy(&gameObject());
        return;
    }
    engine::Ref<engine::ui::CanvasGroup> weak(group);
    auto tween = engine::Tweens::Fade(
        &group->gameObject(), [weak] { return weak ? weak->alpha() : 0.0f; },
        [weak](float alpha) {
            if (weak) weak->SetAlpha(alpha);
        },
        to, duration);
    if (destroyAfter) {
        engine::Ref<engine::GameObject> self(&gameObject());
        tween->OnComplete([self] {
            if (engine::GameObject* object = self.get()) engine::Destroy(object);
        });
    }
    fade_ = tween;
}

// Without a welcome page the question page opens directly. StartQuestions is not needed then, as
// the index is 0 by default and OnStarted has already activated the first question.
void SurveyManager::StartSurvey() {
    if (dismissed_) {
        Logger::LogError("SurveyManager: StartSurvey after the survey " + surveyId + " ended; ignored");
        return;
    }
    AnalyticsManager::shared().TrackStartSurvey(surveyId, std::nullopt, static_cast<int>(questions.size()));
    SetShown(welcomePage, showWelcomePage);
    SetShown(questionPage, !showWelcomePage);
    SetShown(thankYouPage, false);
    Fade(1.0f, fadeInDuration, false);
}

void SurveyManager::StartQuestions() {
    if (dismissed_) {
        Logger::LogError("SurveyManager: StartQuestions after the survey " + surveyId + " ended; ignored");
        return;
    }
    currQuestionIndex = 0;
    SetShown(welcomePage, false);
    SetShown(questionPage, true);
    SetShown(thankYouPage, false);
}

// Reports the current question, then moves to the next one that may be shown. If question 1's rule
// fails after question 0, the index goes 0, 1, 2 in one call: question 1 is reported without being
// displayed and question 2 is activated. If the rules hide all that remain, the walk runs off the
// end and finishes the survey.
void SurveyManager::ProceedToNextQuestion(bool shouldSkip) {
    if (dismissed_ || completing_) {
        Logger::LogError("SurveyManager: next question after the survey " + surveyId + " ended; ignored");
        return;
    }
    while (true) {
        SurveyQuestion* q = Question(currQuestionIndex);
        if (!q) {
            Logger::LogError(fmt::format("SurveyManager: no question {} of {} in the survey {}; ignored", currQuestionIndex,
                                         questions.size(), surveyId));
            return;
        }
        if (!shouldSkip && !q->CanProceed()) return;
        if (q->HasAnswered()) {
            onAnswerQuestion.Invoke(*q);
            const std::optional<nlohmann::ordered_json> answer = q->AnswerDict();
            // The key is checked first because reading a missing key from a const JSON object is
            // undefined behaviour.
            if (answer && answer->contains(q->questionId)) {
                AnalyticsManager::shared().TrackAnswerSurveyQuestion(q->questionId, (*answer)[q->questionId]);
            }
        } else {
            onSkipQuestion.Invoke(*q);
        }
        if (currQuestionIndex + 1 < static_cast<int>(questions.size())) {
            ++currQuestionIndex;
            SurveyQuestion* n = Question(currQuestionIndex);
            q->gameObject().SetActive(false);
            if (!n || n->IsShownByDependency()) {
                if (n) n->gameObject().SetActive(true);
                return;
            }
            shouldSkip = true;  // n is reported as skipped and the walk goes on past it
            continue;
        }
        if (showThankYouPage) {
            SetShown(welcomePage, false);
            SetShown(questionPage, false);
            SetShown(thankYouPage, true);
            // Blocks further steps during the wait without marking the survey dismissed, so
            // skipping or terminating still works and cancels the timer.
            completing_ = true;
            Invoke(kCompleteSurvey, kThankYouSeconds);
        } else {
            CompleteSurvey();
        }
        return;
    }
}

void SurveyManager::CompleteSurvey() {
    if (dismissed_) return;
    onCompleteSurvey.Invoke();
    DismissSurvey(true, true);
}

void SurveyManager::SkipSurvey() {
    if (dismissed_) return;
    onSkipSurvey.Invoke();
    DismissSurvey(false, false);
}

// Analytics gets the same skip record as from SkipSurvey, told apart by hasStarted being true.
void SurveyManager::TerminateSurvey() {
    if (dismissed_) return;
    onTerminateSurvey.Invoke();
    DismissSurvey(true, false);
}

void SurveyManager::DismissSurvey(bool hasStarted, bool hasCompleted) {
    if (dismissed_) {
        Logger::LogError("SurveyManager: the survey " + surveyId + " is already dismissed");
        return;
    }
    // Set before the fade, so calls arriving while the overlay is still visible are turned away.
    dismissed_ = true;
    CancelInvoke(kCompleteSurvey);
    if (hasCompleted) {
        AnalyticsManager::shared().TrackCompleteSurvey(surveyId, std::nullopt);
    } else {
        AnalyticsManager::shared().TrackSkipSurvey(surveyId, std::nullopt, hasStarted);
    }
    Fade(0.0f, fadeOutDuration, true);
}
