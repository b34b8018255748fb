/*
 * Shows a hand follower's state on two text fields, the tag pushed by recognizer events and the
 * depth polled on each frame. Without a follower it does nothing.
 */
#include "bodytracking/world/HandStateSceneManager.h"

#include "bodytracking/hands/HandStateRecognizer.h"
#include "bodytracking/world/InGameHandFollower.h"
#include "engine/ui/Text.h"

namespace Lumo {

void HandStateSceneManager::OnStarted() {
    depthAcc.maxNumberCount = 6;
    if (!handFollower) return;
    // The list is read once, so recognizers added to the follower later are not heard.
    for (HandStateRecognizer* recognizer : handFollower->activeHandStateRecognizers)
        if (recognizer)
            subscriptions_.push_back(recognizer->onStateEntry.Subscribe([this](const std::string& tag) { HandleStateEntry(tag); }));
}

void HandStateSceneManager::OnFrame() {
    if (!handFollower) return;
    depthAcc.Add(handFollower->depth);
    // The cast drops the fraction: 182.9 is shown as 182.
    if (depthText) depthText->SetText("Depth: " + std::to_string(static_cast<int>(depthAcc.Average())));
}

// The handlers capture this, so they must not outlive the component.
void HandStateSceneManager::OnDestroyed() { subscriptions_.clear(); }

void HandStateSceneManager::HandleStateEntry(const std::string& tag) {
    if (handStateText) handStateText->SetText(tag);
}

}  // namespace Lumo
