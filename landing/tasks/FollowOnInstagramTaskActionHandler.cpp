/*
 * Connects a task's messages to lists of delayed scene events and turns a return to the foreground
 * into task progress. Progress goes back through the task, whose message then triggers
 * didComplete.
 */
#include "landing/tasks/FollowOnInstagramTaskActionHandler.h"

#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"
#include "engine/core/Ref.h"
#include "platform/url/UrlOpener.h"

namespace Fizzmoor::Common {

void FollowOnInstagramTaskActionHandler::OnCreated() {
    // The task must be assigned before this runs, because the subscriptions are made only here.
    if (!task) return;
    engine::Ref<FollowOnInstagramTaskActionHandler> self(this);
    engine::CancellationToken lifetime = destroyCancellationToken();
    // The weak-style check of self and the lifetime token both tie the callback to this component.
    // The list is read when the message arrives, so later edits to it count.
    task->flowDidStart.Subscribe([self](TaskItem*) {
        if (self) self->HandleTaskActions(self->didStart);
    }, lifetime);
    task->flowDidComplete.Subscribe([self](TaskItem*) {
        if (self) self->HandleTaskActions(self->didComplete);
    }, lifetime);
}

void FollowOnInstagramTaskActionHandler::OnAppPauseChanged(bool isPaused) {
    // Back from the social page.
    if (!isPaused && task && task->stateInfo.state == TaskItem::State::InProgress) task->UpdateProgress(1);
}

// Only opens the page; the task's state and progress are untouched until the app comes back to the
// foreground.
void FollowOnInstagramTaskActionHandler::AcceptTask() {
    if (!platform::UrlOpener::OpenUrl(socialPageUrl)) {
        engine::LogError("FollowOnInstagramTaskActionHandler: cannot open the social page");
    }
}

void FollowOnInstagramTaskActionHandler::RejectTask() { HandleTaskActions(didRejectTask); }

void FollowOnInstagramTaskActionHandler::HandleTaskActions(const std::vector<DelayableEvent>& actions) {
    for (const DelayableEvent& action : actions) RaiseAfter(action).Forget("FollowOnInstagramTaskActionHandler");
}

// Takes the action by value, because the coroutine outlives the loop that passed it and must not
// refer to the caller's list.
engine::Task<void> FollowOnInstagramTaskActionHandler::RaiseAfter(DelayableEvent action) {
    co_await engine::Delay(action.delay, destroyCancellationToken());
    if (action.events) action.events();
}

}  // namespace Fizzmoor::Common
