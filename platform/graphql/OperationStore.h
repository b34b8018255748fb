/*
 * Keeps results of differing types in one map by erasing each to std::any under a text key, and
 * carries the entity store alongside for its users.
 */
#pragma once

#include "platform/graphql/EntityStore.h"
#include "platform/graphql/OperationRequest.h"

#include <any>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace platform::graphql {

// The last result of each request (operation id and variables), for the cache strategies.
// Thread-safe.
class OperationStore {
public:
    explicit OperationStore(std::shared_ptr<EntityStore> entityStore);

    template <class TResult>
    void Set(const OperationRequest& request, TResult result) {
        std::lock_guard lock(mutex_);
        // A later result for the same key replaces the earlier one, even when its type differs.
        results_.insert_or_assign(Key(request), std::any(std::move(result)));
    }

    template <class TResult>
    std::optional<TResult> TryGet(const OperationRequest& request) const {
        std::lock_guard lock(mutex_);
        auto it = results_.find(Key(request));
        if (it == results_.end()) return std::nullopt;
        // The cast gives null when the stored type is not exactly TResult, so a mismatch reads as
        // a miss.
        if (const auto* result = std::any_cast<TResult>(&it->second)) return *result;
        return std::nullopt;
    }

    const std::shared_ptr<EntityStore>& Entities() const { return entityStore_; }

private:
    static std::string Key(const OperationRequest& request);

    std::shared_ptr<EntityStore> entityStore_;
    mutable std::mutex mutex_;
    // Guarded by mutex_; entries stay until replaced.
    std::map<std::string, std::any> results_;
};

}  // namespace platform::graphql
