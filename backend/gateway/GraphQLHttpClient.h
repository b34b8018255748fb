#pragma once

#include "backend/gateway/GraphQLHttpClientOptions.h"
#include "backend/gateway/GraphQLRequest.h"
#include "backend/gateway/GraphQLResponse.h"
#include "backend/gateway/HttpRequestMessage.h"
#include "engine/async/Task.h"
#include "engine/async/WorkerPool.h"
#include "engine/base/Cancellation.h"
#include "platform/graphql/HttpClient.h"

#include <concepts>
#include <coroutine>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// The plain GraphQL-over-HTTP client: posts plain requests (and messages that requests build
// themselves, such as the file upload) to its endpoint with its default headers as they stand
// when the request is sent. Sends run on a worker of the engine's pool (on the calling thread when
// none runs) and their tasks complete there. An HTTP status other than 2xx, a transfer failure and
// an unreadable reply fail the task (a transfer failure with platform::graphql::BackendUnreachableError); GraphQL errors are left in the response. Thread-safe.
class GraphQLHttpClient : public std::enable_shared_from_this<GraphQLHttpClient> {
public:
    using Headers = std::vector<std::pair<std::string, std::string>>;
    // Sees every reply with the headers its request carried, on the sending thread.
    using ReplyObserver = std::function<void(const platform::graphql::HttpPostResult&, const Headers&)>;

    explicit GraphQLHttpClient(GraphQLHttpClientOptions options) : options_(std::move(options)) {}

    const GraphQLHttpClientOptions& Options() const { return options_; }

    // A key holds at most one value; none removes it.
    void SetDefaultRequestHeader(const std::string& key, const std::optional<std::string>& value);
    Headers DefaultRequestHeaders() const;
    void SetReplyObserver(ReplyObserver observer);

    template <class T>
    engine::Task<GraphQLResponse<T>> SendMutationAsync(GraphQLRequest request, engine::CancellationToken cancellationToken) {
        HttpRequestMessage message;
        message.url = options_.EndPoint;
        message.jsonBody = request.ToJsonBody();
        return Send<T>(shared_from_this(), std::move(message), std::move(cancellationToken), options_.RequestTimeout);
    }

    // A request that builds its own message: Request::ToHttpRequestMessage(options).
    template <class T, class Request>
        requires requires(const Request& request, const GraphQLHttpClientOptions& options) {
            { request.ToHttpRequestMessage(options) } -> std::same_as<HttpRequestMessage>;
        }
    engine::Task<GraphQLResponse<T>> SendMutationAsync(const Request& request, engine::CancellationToken cancellationToken) {
        try {
            return Send<T>(shared_from_this(), request.ToHttpRequestMessage(options_), std::move(cancellationToken),
                           options_.UploadTimeout);
        } catch (...) {
            return engine::Task<GraphQLResponse<T>>::FromException(std::current_exception());
        }
    }

    // Blocking: posts the message with the default headers and reads the reply's JSON body.
    std::string Post(HttpRequestMessage message, const engine::CancellationToken& cancellationToken,
                     std::chrono::milliseconds timeout);

private:
    // Goes on on a worker of the engine's pool, or stays when no pool runs.
    struct ToWorker {
        bool await_ready() const noexcept {
            auto* pool = engine::WorkerPool::Current();
            return !pool || pool->IsWorkerThread();
        }
        void await_suspend(std::coroutine_handle<> handle) const {
            engine::WorkerPool::Current()->Post([handle] { handle.resume(); });
        }
        void await_resume() const noexcept {}
    };

    template <class T>
    static engine::Task<GraphQLResponse<T>> Send(std::shared_ptr<GraphQLHttpClient> self, HttpRequestMessage message,
                                                 engine::CancellationToken cancellationToken,
                                                 std::chrono::milliseconds timeout) {
        co_await ToWorker{};
        std::string body = self->Post(std::move(message), cancellationToken, timeout);
        co_return GraphQLResponse<T>::Read(body);
    }

    const GraphQLHttpClientOptions options_;
    mutable std::mutex mutex_;
    Headers headers_;
    ReplyObserver observer_;
};
