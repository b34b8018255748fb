#pragma once

#include "platform/graphql/Exceptions.h"
#include "platform/graphql/IInputValueFormatter.h"
#include "platform/graphql/ILeafValueParser.h"

#include <memory>
#include <string>

namespace platform::graphql {

// Finds serializers by GraphQL type name (ordinal). A name without a serializer of the asked
// kind fails with ArgumentException("No serializer for type `NAME` found.").
class ISerializerResolver {
public:
    virtual ~ISerializerResolver() = default;

    virtual std::shared_ptr<ISerializer> Find(const std::string& typeName) const = 0;

    std::shared_ptr<IInputValueFormatter> GetInputValueFormatter(const std::string& typeName) const {
        return As<IInputValueFormatter>(typeName);
    }

    template <class TSerialized, class TRuntime>
    std::shared_ptr<ILeafValueParser<TSerialized, TRuntime>> GetLeafValueParser(const std::string& typeName) const {
        return As<ILeafValueParser<TSerialized, TRuntime>>(typeName);
    }

private:
    template <class T>
    std::shared_ptr<T> As(const std::string& typeName) const {
        auto found = std::dynamic_pointer_cast<T>(Find(typeName));
        if (!found) throw ArgumentException("No serializer for type `" + typeName + "` found.");
        return found;
    }
};

}  // namespace platform::graphql
