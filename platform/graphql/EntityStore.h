#pragma once

#include "platform/graphql/EntityStoreSnapshot.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace platform::graphql {

class EntityStore;

// The writable view of one update. Its snapshot starts as a copy of the store's current one at
// the next version and includes every entity written in this session.
class EntityStoreUpdateSession {
public:
    const EntityStoreSnapshot& CurrentSnapshot() const;

    // Replaces any entity stored under id.
    template <class TEntity>
    void SetEntity(const EntityId& id, std::shared_ptr<const TEntity> entity) {
        Write(id, std::any(std::move(entity)));
    }

    const std::set<EntityId>& UpdatedEntityIds() const { return updated_; }

private:
    friend class EntityStore;
    EntityStoreUpdateSession(const EntityStoreSnapshot& start);
    void Write(const EntityId& id, std::any entity);

    // Copied from the start snapshot on the first write only.
    std::optional<EntityStoreSnapshot::EntityMap> entities_;
    uint64_t version_;
    // Rebuilt from entities_ on the first read after a write, so a reply of n entities copies the
    // map only when someone looks.
    mutable EntityStoreSnapshot snapshot_;
    mutable bool dirty_ = false;
    std::set<EntityId> updated_;
};

// The client's normalised entity store. Updates run one at a time under the store's lock; an
// update commits only when its step returns normally, then publishes the new snapshot and the
// written ids to the observers (on the updating thread, still under the lock: observers must not
// update the store). A failed step leaves the store as it was and its error passes on.
// Snapshots never change once published; any thread may read them.
class EntityStore {
public:
    using UpdateObserver = std::function<void(const EntityStoreSnapshot&, const std::set<EntityId>&)>;

    EntityStoreSnapshot CurrentSnapshot() const;

    void Update(const std::function<void(EntityStoreUpdateSession&)>& step);

    // Returns an id for RemoveObserver.
    int AddObserver(UpdateObserver observer);
    void RemoveObserver(int id);

private:
    mutable std::mutex snapshotMutex_;
    std::mutex updateMutex_;
    EntityStoreSnapshot current_;
    std::vector<std::pair<int, UpdateObserver>> observers_;
    int nextObserverId_ = 1;
};

}  // namespace platform::graphql
