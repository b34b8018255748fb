#pragma once

#include "platform/graphql/ClientError.h"
#include "platform/graphql/IOperationResultDataFactory.h"
#include "platform/graphql/IOperationResultDataInfo.h"

#include <memory>
#include <optional>

namespace platform::graphql {

// The result of one execution: the typed data (absent when the reply had none or failed), the
// result info it was made from, the factory that can make it again, and the client errors
// (absent and empty are different: absent means the reply had no "errors").
template <class TResultData>
struct OperationResult {
    std::shared_ptr<const TResultData> Data;
    std::shared_ptr<const IOperationResultDataInfo> DataInfo;
    std::shared_ptr<const ITypedOperationResultDataFactory<TResultData>> DataFactory;
    std::optional<ClientErrors> Errors;

    bool HasErrors() const { return Errors && !Errors->empty(); }
};

}  // namespace platform::graphql
