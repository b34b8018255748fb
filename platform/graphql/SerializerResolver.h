#pragma once

#include "platform/graphql/ISerializerResolver.h"

#include <map>
#include <memory>
#include <vector>

namespace platform::graphql {

// Binds each type name to the first serializer met under it, so callers list their own
// serializers before the client's defaults. The constructor then initialises every input-object
// formatter with this resolver. Immutable afterwards; safe to use from any thread.
class SerializerResolver : public ISerializerResolver {
public:
    explicit SerializerResolver(const std::vector<std::shared_ptr<ISerializer>>& serializers);

    std::shared_ptr<ISerializer> Find(const std::string& typeName) const override;

private:
    std::map<std::string, std::shared_ptr<ISerializer>, std::less<>> byName_;
};

}  // namespace platform::graphql
