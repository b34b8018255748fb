/*
 * Decides whether the follow task may be offered, from the task's own state and the number of
 * completed matches in the save file.
 */
#include "landing/tasks/FollowOnInstagramTask.h"

#include "engine/base/Log.h"
#include "foundation/storage/SaveFileUtils.h"

namespace Fizzmoor::Common {

bool FollowOnInstagramTask::CanStartTask() const {
    // A started or completed task is refused before the save file is read.
    if (stateInfo.state != State::NotStarted) return false;
    int completed = 0;
    try {
        completed = SaveFileUtils::store().Load<int>(kTimesCompletedMetagameKey, 0);
    } catch (const std::exception& error) {
        engine::LogError(std::string("FollowOnInstagramTask: cannot read the completed matches: ") + error.what());
        return false;
    }
    // Strictly more than five: 5 stored matches give false, 6 give true, and a missing key counts
    // as 0.
    return completed > 5;
}

}  // namespace Fizzmoor::Common
