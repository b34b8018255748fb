/*
 * Drives the spinner through an optional animation reference; without one, both calls do nothing.
 */
#include "foundation/views/SceneTransitionView.h"

void SceneTransitionView::ShowLoadingIndicator() {
    if (loadingIndicatorContainer) loadingIndicatorContainer->Restart();
}

void SceneTransitionView::HideLoadingIndicator() {
    if (loadingIndicatorContainer) loadingIndicatorContainer->Rewind();
}
