/*
 * Keeps the tip objects, the two buttons and the label in step with currTipIndex. An accepted tap
 * moves the index by one and redraws them all; a tap past either end is ignored.
 */
#include "landing/screens/SetupTipsView.h"

namespace Fizzmoor::Common {

void SetupTipsView::OnStarted() {
    View::OnStarted();
    UpdateActiveTip();
}

void SetupTipsView::UpdateActiveTip() {
    const int count = static_cast<int>(tips.size());
    for (int i = 0; i < count; ++i) {
        if (tips[static_cast<size_t>(i)]) tips[static_cast<size_t>(i)]->SetActive(i == currTipIndex);
    }
    if (prevButton) prevButton->SetActive(currTipIndex > 0);
    // With no tips, count - 1 is -1, so the next button is hidden too.
    if (nextButton) nextButton->SetActive(currTipIndex < count - 1);
    // A tip without a matching string leaves the label's last text in place.
    if (tipLabel && currTipIndex >= 0 && currTipIndex < static_cast<int>(tipStrings.size())) {
        tipLabel->SetText(tipStrings[static_cast<size_t>(currTipIndex)].GetLocalizedString());
    }
}

void SetupTipsView::OnTapPrevButton() {
    if (currTipIndex <= 0) return;
    --currTipIndex;
    UpdateActiveTip();
}

void SetupTipsView::OnTapNextButton() {
    if (currTipIndex >= static_cast<int>(tips.size()) - 1) return;
    ++currTipIndex;
    UpdateActiveTip();
}

}  // namespace Fizzmoor::Common
