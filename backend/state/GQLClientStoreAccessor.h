#pragma once

#include "platform/graphql/StoreAccessor.h"

namespace Codegen::State {

// The typed client's store accessor; adds nothing to the run time's.
class GQLClientStoreAccessor final : public platform::graphql::StoreAccessor {
public:
    using platform::graphql::StoreAccessor::StoreAccessor;
};

}  // namespace Codegen::State
