/*
 * Moves the prompt from the star panel into one of two branches by switching objects on and off.
 * The active panels are the only record of the step reached, and OnClose reads them to pick the
 * event to track. currentRating is kept apart from them and goes to the close callback, as 0 if no
 * star was chosen.
 */
#include "landing/screens/RateUsPopUp.h"

#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"
#include "foundation/analytics/AnalyticsManager.h"
#include "platform/url/UrlOpener.h"

#include <algorithm>
#include <cctype>

namespace Fizzmoor::Common {
namespace {

void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

bool Showing(const engine::Ref<engine::GameObject>& object) { return object && object->activeSelf(); }

}  // namespace

void RateUsPopUp::OnStarted() {
    Show(mainPopUp, true);
    Show(fiveStarPopUp, false);
    Show(feedbackPopUp, false);
    Show(thanksRatingPopUp, false);
    Show(thanksFeedbackPopUp, false);
    Show(disabledButtonSubmitRating, true);
    Show(disabledButtonSubmitFeedback, true);
}

void RateUsPopUp::OnRatingUpdate(int rating) {
    currentRating = rating;
    Show(disabledButtonSubmitRating, rating <= 0);
}

void RateUsPopUp::ProcessRating(int rating) {
    // Without a chosen star a submit would be tracked and would open the questionnaire.
    if (rating <= 0) return;
    Show(mainPopUp, false);
    AnalyticsManager::shared().TrackRateUsMainSubmitRating(rating);
    if (rating < 5) OpenFeedbackPopUp();
    else OpenFiveStarPopUp();
}

void RateUsPopUp::OpenFiveStarPopUp() {
    AnalyticsManager::shared().TrackRateUsShowReview();
    Show(fiveStarPopUp, true);
}

void RateUsPopUp::OpenFeedbackPopUp() {
    Show(feedbackPopUp, true);
    if (surveyManager) surveyManager->StartSurvey();
}

engine::Task<void> RateUsPopUp::OnOpenAppReview() {
    engine::CancellationToken lifetime = destroyCancellationToken();
    AnalyticsManager::shared().TrackRateUsReviewWrite();
    if (!platform::UrlOpener::OpenUrl(storeUrl)) engine::LogError("RateUsPopUp: could not open the store page");
    // Reached even if the store page did not open, so the thanks panel still follows after the
    // delay.
    Show(fiveStarPopUp, false);
    co_await engine::Delay(kThanksDelaySeconds, lifetime);
    Show(thanksRatingPopUp, true);
}

void RateUsPopUp::OnFeedbackFieldUpdate(const std::string& text) {
    // Empty text counts as blank, since all_of is true for no characters. The cast matters because
    // isspace is undefined for negative values, which UTF-8 bytes have where char is signed.
    const bool blank = std::all_of(text.begin(), text.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
    Show(disabledButtonSubmitFeedback, blank);
}

void RateUsPopUp::OnSubmitFeedback() {
    Show(feedbackPopUp, false);
    Show(thanksFeedbackPopUp, true);
}

void RateUsPopUp::OnClose() {
    // Closing from the questionnaire or a thanks panel tracks no event here, but the callback
    // still runs.
    if (Showing(mainPopUp)) AnalyticsManager::shared().TrackRateUsMainClose();
    else if (Showing(fiveStarPopUp)) AnalyticsManager::shared().TrackRateUsReviewClose();
    if (onCloseCallback) onCloseCallback(currentRating).Forget("RateUsPopUp.OnClose");
}

}  // namespace Fizzmoor::Common
