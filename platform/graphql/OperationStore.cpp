/*
 * Checks the store's one dependency and derives the text key under which results are filed.
 */
#include "platform/graphql/OperationStore.h"

#include "platform/graphql/Exceptions.h"

namespace platform::graphql {

OperationStore::OperationStore(std::shared_ptr<EntityStore> entityStore) : entityStore_(std::move(entityStore)) {
    if (!entityStore_) throw ArgumentNullException("entityStore");
}

std::string OperationStore::Key(const OperationRequest& request) {
    Json variables = Json::array();
    // Name and value pairs keep their order, so a=3, b=null gives [["a",3],["b",null]] and the
    // reverse order another key.
    for (const auto& [name, value] : request.Variables()) variables.push_back(Json::array({name, value}));
    return request.Id() + "\n" + JsonReader::RawText(variables);
}

}  // namespace platform::graphql
