#pragma once

#include "platform/graphql/ISerializer.h"

namespace platform::graphql {

// Turns a leaf value of a reply, already read as its JSON kind, into its program value.
template <class TSerialized, class TRuntime>
class ILeafValueParser : public virtual ISerializer {
public:
    virtual TRuntime Parse(const TSerialized& serializedValue) const = 0;
};

}  // namespace platform::graphql
