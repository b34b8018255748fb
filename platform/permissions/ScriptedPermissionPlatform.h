#pragma once

#include "platform/permissions/IPermissionPlatform.h"

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// A permission platform whose answers a test scripts, recording what was asked. A request's answer
// is delivered at once, or held until AnswerPending, or never.
class ScriptedPermissionPlatform : public IPermissionPlatform {
public:
    enum class Answer { Grant, Deny, DenyAndDontAskAgain, Held, NeverAnswers };

    // Whether HasUserAuthorizedPermission says yes; no by default.
    std::map<std::string, bool> authorized;
    // The answer to each next request of a permission, in order; a permission without one grants.
    std::map<std::string, std::deque<Answer>> answers;
    GalleryPermission galleryPermission = GalleryPermission::ShouldAsk;
    // The user's answer to a gallery request; none leaves it unanswered.
    std::optional<bool> galleryAnswer = true;

    std::vector<std::string> requests;
    int galleryRequests = 0;

    bool HasUserAuthorizedPermission(const std::string& permissionName) override;
    void RequestUserPermission(const std::string& permissionName, PermissionCallbacks callbacks) override;
    GalleryPermission CheckGalleryWritePermission() override;
    void RequestGalleryWritePermission(std::function<void(bool granted)> answered) override;

    // Delivers every held request with `answer` (Grant, Deny or DenyAndDontAskAgain), oldest first.
    // Returns how many were delivered.
    int AnswerPending(Answer answer);
    size_t pendingCount() const { return pending_.size(); }

private:
    static void Deliver(Answer answer, const std::string& permissionName, const PermissionCallbacks& callbacks);

    std::deque<std::pair<std::string, PermissionCallbacks>> pending_;
};

}  // namespace platform
