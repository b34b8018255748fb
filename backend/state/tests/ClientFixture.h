/*
 * Sets up a complete client whose network is a queue of canned texts and whose work runs on the
 * calling thread. A test pushes replies, starts a watch and reads its first result with First,
 * with no waiting.
 */
#pragma once

#include "backend/state/generated/GQLClientServiceCollectionExtensions.h"
#include "platform/graphql/StandardSerializers.h"

#include <deque>
#include <string>

namespace Codegen::testing {

// Answers each request with the next canned reply text (parsed as JSON), or with a transport
// failure when the text is not JSON.
class CannedConnection : public platform::graphql::IConnection {
public:
    platform::graphql::Response Execute(const platform::graphql::OperationRequest& request,
                                        const engine::CancellationToken&) override {
        names.push_back(request.Name());
        platform::graphql::Response response;
        // An exhausted queue answers with an empty object, which builds to neither data nor
        // errors. Texts are used in the order they were pushed, one for each request.
        std::string text = replies.empty() ? "{}" : replies.front();
        if (!replies.empty()) replies.pop_front();
        try {
            response.Body = platform::graphql::ParseJson(text);
        } catch (...) {
            response.Exception = std::current_exception();
        }
        return response;
    }
    std::deque<std::string> replies;
    std::vector<std::string> names;
};

// Finishes the work before returning. First depends on this: the value must have arrived by the
// time Subscribe returns.
inline void RunInline(std::function<void()> work) {
    work();
}

struct ClientFixture {
    std::shared_ptr<CannedConnection> connection = std::make_shared<CannedConnection>();
    std::shared_ptr<GQLClientServices> services;

    ClientFixture() {
        GQLClientOptions options;
        options.Connection = connection;
        options.Runner = &RunInline;
        // AddGQLClient refuses options without a serializer for "Object", so the fixture has to
        // supply one.
        options.Serializers.push_back(platform::graphql::CreateJsonDocumentSerializer("Object"));
        services = GQLClientServiceCollectionExtensions::AddGQLClient(options);
    }

    // Runs one watch (inline) to its first result.
    template <class T>
    static T First(const platform::graphql::Observable<T>& observable) {
        std::optional<T> first;
        observable.Subscribe([&](const T& value) {
            // Only the first value is kept; later ones do not replace it.
            if (!first) first = value;
        });
        if (!first) throw std::logic_error("the watch gave no result");
        return *first;
    }
};

}  // namespace Codegen::testing
