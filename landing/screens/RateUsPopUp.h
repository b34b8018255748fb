#pragma once

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "foundation/screens/SurveyManager.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Fizzmoor::Common {

// The rating prompt's panels: the star row with its submit; five stars ask for a store review,
// fewer open a short questionnaire; thanks panels after either. Closing reports the last chosen
// rating to the opener at any step. Main thread.
class RateUsPopUp : public engine::Component {
public:
    static constexpr float kThanksDelaySeconds = 0.2f;

    engine::Ref<engine::GameObject> mainPopUp;
    engine::Ref<engine::GameObject> disabledButtonSubmitRating;
    engine::Ref<engine::GameObject> fiveStarPopUp;
    engine::Ref<engine::GameObject> thanksRatingPopUp;
    engine::Ref<engine::GameObject> feedbackPopUp;
    engine::Ref<SurveyManager> surveyManager;
    engine::Ref<engine::GameObject> disabledButtonSubmitFeedback;
    engine::Ref<engine::GameObject> thanksFeedbackPopUp;
    std::function<engine::Task<void>(int32_t)> onCloseCallback;
    int32_t currentRating = 0;
    // The app's page in the platform's store (a setting of the product).
    std::string storeUrl = "https://play.google.com/store/apps/details?id=com.jollyhop.party";

    void OnStarted() override;
    void Initialize(std::function<engine::Task<void>(int32_t)> callback) { onCloseCallback = std::move(callback); }
    void OnRatingUpdate(int rating);
    void OnSubmitRating() { ProcessRating(currentRating); }
    void ProcessRating(int rating);
    void OpenFiveStarPopUp();
    void OpenFeedbackPopUp();
    engine::Task<void> OnOpenAppReview();
    void OnFeedbackFieldUpdate(const std::string& text);
    void OnSubmitFeedback();
    void OnClose();
};

}  // namespace Fizzmoor::Common
