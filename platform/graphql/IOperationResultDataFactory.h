#pragma once

#include "platform/graphql/EntityStoreSnapshot.h"
#include "platform/graphql/IOperationResultDataInfo.h"

#include <memory>
#include <optional>
#include <typeindex>

namespace platform::graphql {

// Makes an operation's result data from a result info and a snapshot (none: the store's current
// one). The untyped form serves the store accessor, which finds factories by result type.
class IOperationResultDataFactory {
public:
    virtual ~IOperationResultDataFactory() = default;
    virtual std::type_index ResultType() const = 0;
    virtual std::shared_ptr<const void> CreateUntyped(const std::shared_ptr<const IOperationResultDataInfo>& dataInfo,
                                                      const std::optional<EntityStoreSnapshot>& snapshot) const = 0;
};

template <class TResultData>
class ITypedOperationResultDataFactory : public IOperationResultDataFactory {
public:
    virtual std::shared_ptr<const TResultData> Create(const std::shared_ptr<const IOperationResultDataInfo>& dataInfo,
                                                      const std::optional<EntityStoreSnapshot>& snapshot) const = 0;

    std::type_index ResultType() const override { return typeid(TResultData); }

    std::shared_ptr<const void> CreateUntyped(const std::shared_ptr<const IOperationResultDataInfo>& dataInfo,
                                              const std::optional<EntityStoreSnapshot>& snapshot) const override {
        return Create(dataInfo, snapshot);
    }
};

}  // namespace platform::graphql
