/*
 * Loads the saved state of the tasks once and answers, from their current states, which one may
 * start and whether the task button should appear.
 */
#include "landing/tasks/TaskManager.h"

#include "foundation/devtools/DebugOptions.h"

namespace Fizzmoor::Common {

void TaskManager::OnCreated() {
    Singleton::OnCreated();
    // An instance marked to remove itself leaves the tasks' states alone.
    if (willKillItself) return;
    for (const auto& task : tasks) {
        if (task) task->InitState();
    }
}

// The first match wins, so the order of the list is the priority; null entries are skipped.
TaskItem* TaskManager::GetNextTaskToStart() const {
    for (const auto& task : tasks) {
        if (task && task->CanStartTask()) return task.get();
    }
    return nullptr;
}

bool TaskManager::HasInProgressTask() const {
    for (const auto& task : tasks) {
        if (task && task->stateInfo.state == TaskItem::State::InProgress) return true;
    }
    return false;
}

bool TaskManager::ShouldIntroduceTaskButton() const {
    DebugOptions* debug = DebugOptions::Current();
    // One running task holds back the button even when another could start. Missing debug options
    // count as switched off.
    if (!debug || !debug->enableTaskSystem() || HasInProgressTask()) return false;
    return GetNextTaskToStart() != nullptr;
}

}  // namespace Fizzmoor::Common
