/*
 * Keeps a task's state and progress in memory and mirrors them to the save file under the task's
 * key. Changes are saved before they are published, so a subscriber finds the stored state already
 * up to date.
 */
#include "landing/tasks/TaskItem.h"

#include "engine/base/Log.h"
#include "foundation/storage/SaveFileUtils.h"

namespace Fizzmoor::Common {

void to_json(nlohmann::json& json, const TaskItem::StateInfo& info) {
    json = {{"state", static_cast<int32_t>(info.state)}, {"currProgress", info.currProgress}};
}

void from_json(const nlohmann::json& json, TaskItem::StateInfo& info) {
    // A missing key falls back to 0, which is NotStarted. The range check runs before info is
    // written, since casting an unknown number would yield a state that no comparison expects.
    int32_t state = json.value("state", 0);
    if (state < 0 || state > 2) throw nlohmann::json::other_error::create(501, "unknown task state", &json);
    info.state = static_cast<TaskItem::State>(state);
    info.currProgress = json.value("currProgress", 0);
}

void TaskItem::InitState() {
    try {
        stateInfo = SaveFileUtils::store().Load<StateInfo>(persistenceKey(), StateInfo{});
    } catch (const std::exception& error) {
        engine::LogError("TaskItem: cannot read " + persistenceKey() + ": " + error.what());
        stateInfo = StateInfo{};
    }
}

// A failed save is logged and not passed on, so the change stays in memory and the callers still
// publish it.
void TaskItem::SaveCurrentState() {
    try {
        SaveFileUtils::store().Save(persistenceKey(), stateInfo);
    } catch (const std::exception& error) {
        engine::LogError("TaskItem: cannot save " + persistenceKey() + ": " + error.what());
    }
}

void TaskItem::StartTask() {
    stateInfo.state = State::InProgress;
    SaveCurrentState();
    flowDidStart.Publish(this);
}

// Adds the step but leaves the state alone: reaching the requirement does not complete the task by
// itself, CompleteTask does.
void TaskItem::UpdateProgress(int32_t delta) {
    stateInfo.currProgress += delta;
    SaveCurrentState();
    flowDidComplete.Publish(this);
}

void TaskItem::CompleteTask() {
    stateInfo.state = State::Completed;
    SaveCurrentState();
}

// With a requirement of 1, progress 1 while InProgress gives true; once the state is Completed it
// gives false again.
bool TaskItem::CanComplete() const {
    return stateInfo.state == State::InProgress && stateInfo.currProgress >= requirement();
}

}  // namespace Fizzmoor::Common
