/*
 * Keeps an option's flag, its colours and its question in step. Colours follow the flag alone, so
 * a question that clears the flag of another option also repaints it.
 */
#include "foundation/screens/SurveyOption.h"

#include "engine/core/GameObject.h"
#include "foundation/screens/SurveyQuestion.h"

void SurveyOption::OnStarted() {
    isSelected.AsObservable().DistinctUntilChanged().Subscribe([this](const bool& selected) { Redraw(selected); })
        .AddTo(destroyCancellationToken());
}

void SurveyOption::Redraw(bool selected) {
    if (engine::ui::Image* image = buttonImage.get()) image->SetColor(selected ? kSelectedFill : kIdleFill);
    if (engine::ui::Image* border = buttonBorder.get()) border->SetColor(selected ? kSelectedAccent : kIdleAccent);
    if (engine::ui::Text* text = buttonText.get()) text->SetColor(selected ? kSelectedAccent : kIdleAccent);
}

void SurveyOption::DidSelectOption() {
    isSelected = !isSelected.Value();
    // The search starts above the option itself. With no question found, the option still toggles
    // but nobody records the choice.
    engine::GameObject* parent = gameObject().parent();
    SurveyQuestion* question = parent ? parent->GetComponentInParent<SurveyQuestion>() : nullptr;
    if (!question) return;
    if (isSelected.Value()) {
        question->SelectOption(*this);
    } else {
        question->DeselectOption(*this);
    }
}
