#pragma once

#include "foundation/util/Singleton.h"
#include "landing/tasks/TaskItem.h"

#include <memory>
#include <vector>

namespace Fizzmoor::Common {

// The landing's tasks in priority order; says whether the gallery should introduce its task
// button. Everything is off unless the developer option enableTaskSystem is on. Scene singleton.
class TaskManager : public TrovaCommon::Singleton<TaskManager> {
public:
    std::vector<std::shared_ptr<TaskItem>> tasks;

    // Registers, then loads every task's state.
    void OnCreated() override;
    TaskManager* GetThis() override { return this; }

    TaskItem* GetNextTaskToStart() const;
    bool HasInProgressTask() const;
    bool ShouldIntroduceTaskButton() const;
};

}  // namespace Fizzmoor::Common
