#pragma once

#include "foundation/messaging/AsyncMessageBroker.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace Fizzmoor::Common {

// One landing task with a persistent state: NotStarted, then InProgress, then Completed, saved in
// the save file at every change. Main thread.
class TaskItem {
public:
    enum class TaskId : int32_t { FollowOnInstagram = 0 };
    enum class State : int32_t { NotStarted = 0, InProgress = 1, Completed = 2 };

    struct StateInfo {
        State state = State::NotStarted;
        int32_t currProgress = 0;
    };

    explicit TaskItem(TaskId id) : taskId(id) {}
    virtual ~TaskItem() = default;
    TaskItem(const TaskItem&) = delete;
    TaskItem& operator=(const TaskItem&) = delete;

    TaskId taskId;
    // Published when the task starts, and after each progress step.
    AsyncMessageBroker<TaskItem*> flowDidStart;
    AsyncMessageBroker<TaskItem*> flowDidComplete;
    StateInfo stateInfo;

    virtual int32_t requirement() const = 0;
    virtual std::string persistenceKey() const = 0;
    virtual bool CanStartTask() const = 0;

    // Loads the saved state; a fresh one when none (or when it cannot be read, logged).
    void InitState();
    void StartTask();
    void UpdateProgress(int32_t delta);
    void CompleteTask();
    bool CanComplete() const;
    void SaveCurrentState();
};

void to_json(nlohmann::json& json, const TaskItem::StateInfo& info);
void from_json(const nlohmann::json& json, TaskItem::StateInfo& info);

}  // namespace Fizzmoor::Common
