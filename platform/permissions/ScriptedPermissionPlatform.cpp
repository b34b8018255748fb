/*
 * Plays back scripted answers to permission requests and records what was asked. A user request is
 * logged, takes the next answer from its permission's queue, and is then dropped, parked in
 * pending_ or passed to Deliver. AnswerPending later sends the parked ones through the same
 * Deliver.
 */
#include "platform/permissions/ScriptedPermissionPlatform.h"

namespace platform {

bool ScriptedPermissionPlatform::HasUserAuthorizedPermission(const std::string& permissionName) {
    auto found = authorized.find(permissionName);
    return found != authorized.end() && found->second;
}

void ScriptedPermissionPlatform::RequestUserPermission(const std::string& permissionName, PermissionCallbacks callbacks) {
    requests.push_back(permissionName);
    Answer answer = Answer::Grant;
    // Indexing adds an empty queue for a name without a script, which leaves the answer at Grant;
    // a used-up queue does the same.
    auto& queue = answers[permissionName];
    if (!queue.empty()) {
        answer = queue.front();
        queue.pop_front();
    }
    if (answer == Answer::NeverAnswers) return;
    if (answer == Answer::Held) {
        pending_.emplace_back(permissionName, std::move(callbacks));
        return;
    }
    Deliver(answer, permissionName, callbacks);
}

IPermissionPlatform::GalleryPermission ScriptedPermissionPlatform::CheckGalleryWritePermission() {
    return galleryPermission;
}

void ScriptedPermissionPlatform::RequestGalleryWritePermission(std::function<void(bool granted)> answered) {
    ++galleryRequests;
    // The request is counted above even when no answer follows, and galleryPermission stays as the
    // test set it.
    if (galleryAnswer && answered) answered(*galleryAnswer);
}

int ScriptedPermissionPlatform::AnswerPending(Answer answer) {
    int delivered = 0;
    while (!pending_.empty()) {
        // The entry is moved out and removed before its callback runs, because that callback may
        // make a new request that is held in turn. Such a request joins the end of the queue and
        // is delivered by this same loop.
        auto [name, callbacks] = std::move(pending_.front());
        pending_.pop_front();
        Deliver(answer, name, callbacks);
        ++delivered;
    }
    return delivered;
}

void ScriptedPermissionPlatform::Deliver(Answer answer, const std::string& permissionName,
                                         const PermissionCallbacks& callbacks) {
    const std::function<void(const std::string&)>* callback = nullptr;
    switch (answer) {
        case Answer::Grant:
            callback = &callbacks.PermissionGranted;
            break;
        case Answer::Deny:
            callback = &callbacks.PermissionDenied;
            break;
        case Answer::DenyAndDontAskAgain:
            callback = &callbacks.PermissionDeniedAndDontAskAgain;
            break;
        case Answer::Held:
        case Answer::NeverAnswers:
            return;
    }
    if (callback && *callback) (*callback)(permissionName);
}

}  // namespace platform
