#pragma once

#include "platform/graphql/EntityId.h"

#include <cstdint>
#include <memory>
#include <set>

namespace platform::graphql {

// What one reply produced: its root data records (in the concrete info), the entity ids it
// touched and the store version it was built against.
class IOperationResultDataInfo {
public:
    virtual ~IOperationResultDataInfo() = default;
    virtual const std::set<EntityId>& EntityIds() const = 0;
    virtual uint64_t Version() const = 0;
    virtual std::shared_ptr<const IOperationResultDataInfo> WithVersion(uint64_t version) const = 0;
};

}  // namespace platform::graphql
