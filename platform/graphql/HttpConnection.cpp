/*
 * Each call makes a client, posts the request's JSON and parses the reply. Whatever is thrown on
 * the way, by the client factory too, is caught and stored in the response.
 */
#include "platform/graphql/HttpConnection.h"

#include "platform/graphql/BackendUnreachableError.h"
#include "platform/graphql/Exceptions.h"

#include <stdexcept>

namespace platform::graphql {

HttpConnection::HttpConnection(std::function<std::shared_ptr<IHttpClient>()> createClient)
    : createClient_(std::move(createClient)) {
    if (!createClient_) throw ArgumentNullException("createClient");
}

Response HttpConnection::Execute(const OperationRequest& request, const engine::CancellationToken& cancellationToken) {
    Response response;
    try {
        std::shared_ptr<IHttpClient> client = createClient_();
        if (!client) throw std::runtime_error("No HTTP client for the GraphQL connection.");
        HttpPostResult reply = client->PostJson(JsonReader::RawText(request.ToJsonBody()), cancellationToken);
        if (!reply.Error.empty()) throw BackendUnreachableError(reply.Error);
        // The body is parsed before the status is judged, so an error reply in JSON keeps its
        // details. A 500 with an HTML body drops the parse error here and reports the status
        // below; a 200 with the same body reports the parse error.
        try {
            response.Body = ParseJson(reply.Body);
        } catch (const FormatException&) {
            if (reply.StatusCode >= 200 && reply.StatusCode < 300) throw;
        }
        if (reply.StatusCode < 200 || reply.StatusCode >= 300) {
            throw std::runtime_error("Response status code does not indicate success: " + std::to_string(reply.StatusCode) + ".");
        }
    } catch (...) {
        response.Exception = std::current_exception();
    }
    return response;
}

}  // namespace platform::graphql
