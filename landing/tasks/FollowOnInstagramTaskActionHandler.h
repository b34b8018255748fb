#pragma once

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "landing/tasks/DelayableEvent.h"
#include "landing/tasks/TaskItem.h"

#include <memory>
#include <string>
#include <vector>

namespace Fizzmoor::Common {

// Scene wiring of the follow task: runs its event lists when the task starts, is rejected or
// makes progress; Accept opens the social page, and each return to the foreground while the task
// is in progress counts as one step. Main thread.
class FollowOnInstagramTaskActionHandler : public engine::Component {
public:
    std::shared_ptr<TaskItem> task;
    std::vector<DelayableEvent> didStart;
    std::vector<DelayableEvent> didRejectTask;
    std::vector<DelayableEvent> didComplete;
    // The product's social page (a setting).
    std::string socialPageUrl = "https://www.instagram.com/jollyhopgame/";

    void OnCreated() override;
    void OnAppPauseChanged(bool isPaused) override;

    void AcceptTask();
    void RejectTask();
    // Every entry on its own: waits its delay, then raises its events when set.
    void HandleTaskActions(const std::vector<DelayableEvent>& actions);

private:
    engine::Task<void> RaiseAfter(DelayableEvent action);
};

}  // namespace Fizzmoor::Common
