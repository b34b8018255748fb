/*
 * Supplies the pieces for running typed operations in tests without a backend. MakeExecutor joins
 * the caller's connection to new stores and a builder that yields no data, while
 * RecordingConnection keeps each request body for the test to examine afterwards. MakeResolver
 * stands apart from that path and collects the serializers and input formatters that turn
 * arguments into JSON. Replies carry nothing useful, so these parts suit checks of what is sent,
 * not of what is read back.
 */
#pragma once

#include "backend/operations/generated/ACLInputInputValueFormatter.h"
#include "backend/operations/generated/CreateGameSessionFieldsInputInputValueFormatter.h"
#include "backend/operations/generated/CreateJumpRopeGameInfoFieldsInputInputValueFormatter.h"
#include "backend/operations/generated/CreateUserFieldsInputInputValueFormatter.h"
#include "backend/operations/generated/JumpRopeGameInfoPointerInputInputValueFormatter.h"
#include "backend/operations/generated/PublicACLInputInputValueFormatter.h"
#include "backend/operations/generated/RoleACLInputInputValueFormatter.h"
#include "backend/operations/generated/SyncTokenTransactionsInputTransactionsInputValueFormatter.h"
#include "backend/operations/generated/UpdateUserFieldsInputInputValueFormatter.h"
#include "backend/operations/generated/UserACLInputInputValueFormatter.h"
#include "backend/operations/generated/UserPointerInputInputValueFormatter.h"
#include "platform/graphql/OperationExecutor.h"
#include "platform/graphql/SerializerResolver.h"
#include "platform/graphql/StandardSerializers.h"

#include <memory>
#include <vector>

namespace Codegen::testing {

// The client's serializers in registration order, with the "Object" serializer the caller adds first.
inline std::shared_ptr<platform::graphql::SerializerResolver> MakeResolver() {
    using namespace platform::graphql;
    // The braces start the list with this one serializer, ahead of the standard ones.
    std::vector<std::shared_ptr<ISerializer>> all{CreateJsonDocumentSerializer("Object")};
    for (auto& s : CreateStandardSerializers()) all.push_back(s);
    // Both of these scalars get the plain text serializer, registered under their own names.
    all.push_back(CreateTextSerializer("Upload"));
    all.push_back(CreateTextSerializer("AnyObject"));
    // From here on come the formatters for input objects; an input type without an entry in this
    // list is not registered with the resolver.
    all.push_back(std::make_shared<CreateGameSessionFieldsInputInputValueFormatter>());
    all.push_back(std::make_shared<ACLInputInputValueFormatter>());
    all.push_back(std::make_shared<UserACLInputInputValueFormatter>());
    all.push_back(std::make_shared<RoleACLInputInputValueFormatter>());
    all.push_back(std::make_shared<PublicACLInputInputValueFormatter>());
    all.push_back(std::make_shared<UserPointerInputInputValueFormatter>());
    all.push_back(std::make_shared<CreateUserFieldsInputInputValueFormatter>());
    all.push_back(std::make_shared<JumpRopeGameInfoPointerInputInputValueFormatter>());
    all.push_back(std::make_shared<CreateJumpRopeGameInfoFieldsInputInputValueFormatter>());
    all.push_back(std::make_shared<SyncTokenTransactionsInputTransactionsInputValueFormatter>());
    all.push_back(std::make_shared<UpdateUserFieldsInputInputValueFormatter>());
    return std::make_shared<SerializerResolver>(all);
}

// Records the requests it is given and answers each with an empty JSON object.
class RecordingConnection : public platform::graphql::IConnection {
public:
    // The cancellation token is ignored, so a request that gets here is recorded and answered even
    // if it has been cancelled.
    platform::graphql::Response Execute(const platform::graphql::OperationRequest& request,
                                        const engine::CancellationToken&) override {
        // Keeps the finished JSON instead of the request, so an entry does not depend on the
        // request object living on.
        bodies.push_back(request.ToJsonBody());
        platform::graphql::Response response;
        // The body is set to {} explicitly, because a default Json value would be null.
        response.Body = platform::graphql::Json::object();
        return response;
    }
    // Bodies stand in the order of the Execute calls. No lock guards the vector, so calls must not
    // overlap, nor may a test read it during one.
    std::vector<platform::graphql::Json> bodies;
};

// A builder that reports each reply as a result without data.
template <class TResult>
class EmptyBuilder : public platform::graphql::IOperationResultBuilder<TResult> {
public:
    // The reply is not looked at: the same value-initialized result comes back whatever the
    // connection answered.
    platform::graphql::OperationResult<TResult> Build(const platform::graphql::Response&) const override { return {}; }
};

// Runs the work on the calling thread and returns when it is done; an exception from the work
// reaches the caller.
inline void RunInline(std::function<void()> work) {
    work();
}

// TResult cannot be deduced from the connection, so callers must name it. A caller that wants to
// read recorded bodies later should keep its own pointer to the connection, as this one is moved
// into the executor.
template <class TResult>
std::shared_ptr<const platform::graphql::OperationExecutor<TResult>> MakeExecutor(
    std::shared_ptr<platform::graphql::IConnection> connection) {
    using namespace platform::graphql;
    // The lambda makes a new builder each time it is called. Both stores are created here, so
    // executors share no stored results with one another.
    return std::make_shared<const OperationExecutor<TResult>>(
        std::move(connection), [] { return std::make_shared<const EmptyBuilder<TResult>>(); },
        std::make_shared<OperationStore>(std::make_shared<EntityStore>()), ExecutionStrategy::NetworkOnly, &RunInline);
}

}  // namespace Codegen::testing
