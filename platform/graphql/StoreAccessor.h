/*
 * Bundles the stores, the id serializer and the factory lists of one client behind read-only
 * accessors. The object shares ownership of them, and its own members are set only by the
 * constructor.
 */
#pragma once

#include "platform/graphql/EntityStore.h"
#include "platform/graphql/IEntityIdSerializer.h"
#include "platform/graphql/IOperationRequestFactory.h"
#include "platform/graphql/IOperationResultDataFactory.h"
#include "platform/graphql/OperationStore.h"

#include <memory>
#include <typeindex>
#include <vector>

namespace platform::graphql {

// Gives access to a client's stores and finds request and result factories by result type.
class StoreAccessor {
public:
    // The types are qualified with graphql:: because the getters below reuse the names
    // OperationStore and EntityStore, which hide the types inside this class.
    StoreAccessor(std::shared_ptr<graphql::OperationStore> operationStore, std::shared_ptr<graphql::EntityStore> entityStore,
                  std::shared_ptr<IEntityIdSerializer> entityIdSerializer,
                  std::vector<std::shared_ptr<IOperationRequestFactory>> requestFactories,
                  std::vector<std::shared_ptr<IOperationResultDataFactory>> resultDataFactories);
    // Virtual, so a derived accessor can be destroyed through a pointer to this class.
    virtual ~StoreAccessor() = default;

    // The getters return references to the members, so copy the pointer if it must outlive this
    // accessor.
    const std::shared_ptr<graphql::OperationStore>& OperationStore() const { return operationStore_; }
    const std::shared_ptr<graphql::EntityStore>& EntityStore() const { return entityStore_; }
    const std::shared_ptr<IEntityIdSerializer>& EntityIdSerializer() const { return entityIdSerializer_; }
    // nullptr when no factory makes that result type.
    std::shared_ptr<IOperationRequestFactory> GetOperationRequestFactory(std::type_index resultType) const;
    // Also nullptr when no factory matches.
    std::shared_ptr<IOperationResultDataFactory> GetOperationResultDataFactory(std::type_index resultType) const;

private:
    std::shared_ptr<graphql::OperationStore> operationStore_;
    std::shared_ptr<graphql::EntityStore> entityStore_;
    std::shared_ptr<IEntityIdSerializer> entityIdSerializer_;
    // Order matters in both lists, since a lookup stops at its first match.
    std::vector<std::shared_ptr<IOperationRequestFactory>> requestFactories_;
    std::vector<std::shared_ptr<IOperationResultDataFactory>> resultDataFactories_;
};

}  // namespace platform::graphql
