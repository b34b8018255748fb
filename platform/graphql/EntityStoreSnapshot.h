#pragma once

#include "platform/graphql/EntityId.h"

#include <any>
#include <cstdint>
#include <map>
#include <memory>

namespace platform::graphql {

// An immutable state of the entity store. Entities are held as shared pointers to const objects,
// type-erased; a lookup names the kind it expects.
class EntityStoreSnapshot {
public:
    using EntityMap = std::map<EntityId, std::any>;

    EntityStoreSnapshot() : entities_(std::make_shared<const EntityMap>()) {}
    EntityStoreSnapshot(std::shared_ptr<const EntityMap> entities, uint64_t version)
        : entities_(std::move(entities)), version_(version) {}

    uint64_t Version() const { return version_; }
    size_t Count() const { return entities_->size(); }

    // The entity stored under id when it is of kind TEntity; nullptr otherwise.
    template <class TEntity>
    std::shared_ptr<const TEntity> GetEntity(const EntityId& id) const {
        auto it = entities_->find(id);
        if (it == entities_->end()) return nullptr;
        const auto* entity = std::any_cast<std::shared_ptr<const TEntity>>(&it->second);
        return entity ? *entity : nullptr;
    }

    template <class TEntity>
    bool TryGetEntity(const EntityId& id, std::shared_ptr<const TEntity>& entity) const {
        entity = GetEntity<TEntity>(id);
        return entity != nullptr;
    }

    const EntityMap& Entities() const { return *entities_; }

    // The same entities under another version (an update session's start).
    EntityStoreSnapshot WithVersion(uint64_t version) const { return EntityStoreSnapshot(entities_, version); }
    // True when both hold the very same entity objects: no update wrote anything in between.
    bool HoldsSameEntitiesAs(const EntityStoreSnapshot& other) const { return entities_ == other.entities_; }

private:
    std::shared_ptr<const EntityMap> entities_;
    uint64_t version_ = 0;
};

}  // namespace platform::graphql
