#pragma once

#include "landing/tasks/TaskItem.h"

namespace Fizzmoor::Common {

// Follow the product's social page: offered once the player has completed more than five party
// matches; one visit completes it.
class FollowOnInstagramTask final : public TaskItem {
public:
    static constexpr const char* kPersistenceKey = "kFollowOnInstagramTaskState";
    static constexpr const char* kTimesCompletedMetagameKey = "kTimesCompletedMetagame";

    FollowOnInstagramTask() : TaskItem(TaskId::FollowOnInstagram) {}

    int32_t requirement() const override { return 1; }
    std::string persistenceKey() const override { return kPersistenceKey; }
    bool CanStartTask() const override;
};

}  // namespace Fizzmoor::Common
