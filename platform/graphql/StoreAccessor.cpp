/*
 * Holds the stores and factories it is given and answers factory lookups by a linear scan over
 * each list.
 */
#include "platform/graphql/StoreAccessor.h"

namespace platform::graphql {

// The arguments are moved into the members without a null check here, so a null store is simply
// handed out by its getter.
StoreAccessor::StoreAccessor(std::shared_ptr<graphql::OperationStore> operationStore,
                             std::shared_ptr<graphql::EntityStore> entityStore,
                             std::shared_ptr<IEntityIdSerializer> entityIdSerializer,
                             std::vector<std::shared_ptr<IOperationRequestFactory>> requestFactories,
                             std::vector<std::shared_ptr<IOperationResultDataFactory>> resultDataFactories)
    : operationStore_(std::move(operationStore)), entityStore_(std::move(entityStore)),
      entityIdSerializer_(std::move(entityIdSerializer)), requestFactories_(std::move(requestFactories)),
      resultDataFactories_(std::move(resultDataFactories)) {}

// The first factory in list order wins when two report the same result type. Each entry is
// dereferenced, so the list must not hold null pointers.
std::shared_ptr<IOperationRequestFactory> StoreAccessor::GetOperationRequestFactory(std::type_index resultType) const {
    for (const auto& factory : requestFactories_) {
        if (factory->ResultType() == resultType) return factory;
    }
    return nullptr;
}

std::shared_ptr<IOperationResultDataFactory> StoreAccessor::GetOperationResultDataFactory(std::type_index resultType) const {
    for (const auto& factory : resultDataFactories_) {
        if (factory->ResultType() == resultType) return factory;
    }
    return nullptr;
}

}  // namespace platform::graphql
