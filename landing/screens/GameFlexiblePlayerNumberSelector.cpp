/*
 * Links the selector's widgets to its view model in two steps: OnCreated looks up the components,
 * then SetViewModel colours them and connects them. Arrow clicks write a new count to the model,
 * and the model's change callback updates the label and the arrows, so the widgets hold no count
 * of their own.
 */
#include "landing/screens/GameFlexiblePlayerNumberSelector.h"

#include <fmt/format.h>

namespace Fizzmoor::Common {

void GameFlexiblePlayerNumberSelector::OnCreated() {
    if (selectorContainerGO) selectorContainerBackground = selectorContainerGO->GetComponent<engine::ui::ProceduralImage>();
    if (leftArrowGO) leftArrowButton = leftArrowGO->GetComponent<engine::ui::Button>();
    if (rightArrowGO) rightArrowButton = rightArrowGO->GetComponent<engine::ui::Button>();
    if (selectorTextGO) selectorText = selectorTextGO->GetComponent<engine::ui::Text>();
    if (playButtonGO) {
        playButton = playButtonGO->GetComponent<engine::ui::Button>();
        playButtonBackground = playButtonGO->GetComponent<engine::ui::ProceduralImage>();
    }
    if (playButtonIconGO) playButtonIcon = playButtonIconGO->GetComponent<engine::ui::Image>();
}

// Expects OnCreated to have run, since a widget that is still null is skipped and stays
// unconnected. A null model is stored, but nothing is coloured or connected.
void GameFlexiblePlayerNumberSelector::SetViewModel(std::shared_ptr<GameFlexiblePlayerNumberSelectorViewModel> model) {
    pViewModel_ = model;
    if (!model) return;
    if (playButtonBackground) playButtonBackground->SetColor(model->playBackgroundColor);
    if (playButtonIcon) playButtonIcon->SetColor(model->playTintColor);
    if (selectorContainerBackground) selectorContainerBackground->SetColor(model->playTintColor);
    if (selectorText) selectorText->SetColor(model->playBackgroundColor);
    if (leftArrowButton) {
        // Starting from the left arrow's block keeps its remaining colour states; the right arrow
        // then receives that whole block, not just these three colours.
        engine::ui::ColorBlock colours = leftArrowButton->colors();
        colours.normalColor = model->playBackgroundColor;
        colours.highlightedColor = model->playBackgroundColor;
        colours.selectedColor = model->playBackgroundColor;
        leftArrowButton->SetColors(colours);
        if (rightArrowButton) rightArrowButton->SetColors(colours);
    }
    engine::Ref<GameFlexiblePlayerNumberSelector> self(this);
    // The callbacks hold the model weakly, so a subscription on the model's own property does not
    // keep the model alive.
    std::weak_ptr<GameFlexiblePlayerNumberSelectorViewModel> weak = model;
    engine::Subscription counts = model->numberOfPlayers.Subscribe([self, weak](const int& count) {
        auto bound = weak.lock();
        if (!self || !bound) return;
        if (self->selectorText) self->selectorText->SetText(fmt::format("{}P", count));
        // An arrow is enabled only if one more step stays within the bounds. With bounds 2 to 4
        // and a count of 4, 4 >= 5 disables right and 3 >= 2 enables left.
        if (self->rightArrowButton) self->rightArrowButton->SetEnabled(bound->maxNumberOfPlayers >= count + 1);
        if (self->leftArrowButton) self->leftArrowButton->SetEnabled(count - 1 >= bound->minNumberOfPlayers);
    });
    counts.AddTo(destroyCancellationToken());
    if (leftArrowButton) {
        leftArrowButton->onClick.Add([weak] {
            // The step has no range check here; the limits act through the arrows' enabled state.
            if (auto bound = weak.lock()) bound->numberOfPlayers.SetValue(bound->numberOfPlayers.Value() - 1);
        }, this);
    }
    if (rightArrowButton) {
        rightArrowButton->onClick.Add([weak] {
            if (auto bound = weak.lock()) bound->numberOfPlayers.SetValue(bound->numberOfPlayers.Value() + 1);
        }, this);
    }
    if (playButton) {
        playButton->onClick.Add([weak] {
            if (auto bound = weak.lock()) bound->playDidPressed.Publish(bound->numberOfPlayers.Value());
        }, this);
    }
}

}  // namespace Fizzmoor::Common
