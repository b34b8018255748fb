#pragma once

#include "platform/graphql/EntityId.h"
#include "platform/graphql/EntityStoreSnapshot.h"
#include "platform/graphql/Exceptions.h"
#include "platform/graphql/GraphQLClientException.h"

#include <memory>
#include <optional>
#include <string>

namespace Codegen::State {

// Checks shared by the result factories and entity mappers. Type names and kinds compare ordinally.

inline void RequireTypename(const std::string& actual, const char* expected) {
    if (actual != expected) {
        throw platform::graphql::NotSupportedException("Unexpected type name \"" + actual + "\"; expected \"" + expected + "\".");
    }
}

// The entity of the expected kind stored under id; NotSupportedException for another kind, and a
// client exception without client errors when the snapshot does not hold it.
template <class TEntity>
std::shared_ptr<const TEntity> LookUp(const platform::graphql::EntityId& id, const char* kind,
                                      const platform::graphql::EntityStoreSnapshot& snapshot) {
    if (id.Name() != kind) {
        throw platform::graphql::NotSupportedException("Unexpected entity kind \"" + id.Name() + "\"; expected \"" + kind + "\".");
    }
    auto entity = snapshot.GetEntity<TEntity>(id);
    if (!entity) throw platform::graphql::GraphQLClientException({});
    return entity;
}

// A required field of a record whose source lacks it. The builders refuse such replies before
// any record is made, so this only guards against an entity that a reply never filled.
inline std::string RequireText(const std::optional<std::string>& value, const char* field) {
    if (!value) throw platform::graphql::InvalidOperationException(std::string("The required field \"") + field + "\" is missing.");
    return *value;
}

template <class T>
T Require(const std::optional<T>& value, const char* field) {
    if (!value) throw platform::graphql::InvalidOperationException(std::string("The required field \"") + field + "\" is missing.");
    return *value;
}

}  // namespace Codegen::State
