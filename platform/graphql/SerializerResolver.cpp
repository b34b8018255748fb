/*
 * Fills the name table in one pass and hands the resolver to the input-object formatters in a
 * second, after which Find only reads.
 */
#include "platform/graphql/SerializerResolver.h"

#include "platform/graphql/IInputObjectFormatter.h"

namespace platform::graphql {

SerializerResolver::SerializerResolver(const std::vector<std::shared_ptr<ISerializer>>& serializers) {
    for (const auto& serializer : serializers) {
        if (!serializer) throw ArgumentNullException("serializers");
        byName_.try_emplace(serializer->TypeName(), serializer);
    }
    // Starts after the table is complete, so a formatter may look up serializers listed after
    // itself.
    for (const auto& serializer : serializers) {
        if (auto formatter = std::dynamic_pointer_cast<IInputObjectFormatter>(serializer)) {
            formatter->Initialize(*this);
        }
    }
}

std::shared_ptr<ISerializer> SerializerResolver::Find(const std::string& typeName) const {
    auto it = byName_.find(typeName);
    return it == byName_.end() ? nullptr : it->second;
}

}  // namespace platform::graphql
