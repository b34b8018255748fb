/*
 * An update runs in a session that starts one version past the current snapshot, collects writes
 * in its own map and hands the result back for publishing. One mutex orders updates and observer
 * changes; a second guards just the published snapshot, so readers do not wait for a running step.
 */
#include "platform/graphql/EntityStore.h"

namespace platform::graphql {

EntityStoreUpdateSession::EntityStoreUpdateSession(const EntityStoreSnapshot& start)
    : version_(start.Version() + 1), snapshot_(start.WithVersion(version_)) {}

const EntityStoreSnapshot& EntityStoreUpdateSession::CurrentSnapshot() const {
    if (dirty_) {
        // The map is copied, not moved, so later writes of the session cannot alter a snapshot
        // copy already taken.
        snapshot_ = EntityStoreSnapshot(std::make_shared<const EntityStoreSnapshot::EntityMap>(*entities_), version_);
        dirty_ = false;
    }
    return snapshot_;
}

void EntityStoreUpdateSession::Write(const EntityId& id, std::any entity) {
    if (!entities_) entities_ = snapshot_.Entities();
    entities_->insert_or_assign(id, std::move(entity));
    updated_.insert(id);
    dirty_ = true;
}

EntityStoreSnapshot EntityStore::CurrentSnapshot() const {
    std::lock_guard lock(snapshotMutex_);
    return current_;
}

void EntityStore::Update(const std::function<void(EntityStoreUpdateSession&)>& step) {
    std::lock_guard updateLock(updateMutex_);
    EntityStoreUpdateSession session(CurrentSnapshot());
    step(session);
    {
        std::lock_guard lock(snapshotMutex_);
        current_ = session.CurrentSnapshot();
    }
    // Runs even when the step wrote nothing; the id set is then empty.
    for (const auto& [id, observer] : observers_) observer(session.CurrentSnapshot(), session.updated_);
}

int EntityStore::AddObserver(UpdateObserver observer) {
    std::lock_guard updateLock(updateMutex_);
    observers_.emplace_back(nextObserverId_, std::move(observer));
    return nextObserverId_++;
}

void EntityStore::RemoveObserver(int id) {
    std::lock_guard updateLock(updateMutex_);
    std::erase_if(observers_, [id](const auto& entry) { return entry.first == id; });
}

}  // namespace platform::graphql
