#pragma once

#include "platform/graphql/ISerializer.h"
#include "platform/graphql/Json.h"

#include <any>

namespace platform::graphql {

// Turns a program value into the JSON that stands for it among a request's variables.
// An empty value formats to JSON null. A value of another program type than the formatter's
// fails with ArgumentException("runtimeValue").
class IInputValueFormatter : public virtual ISerializer {
public:
    virtual Json Format(const std::any& runtimeValue) const = 0;
};

}  // namespace platform::graphql
