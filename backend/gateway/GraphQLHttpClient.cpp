/*
 * Keeps the default headers and reply observer under one mutex, and posts messages with a snapshot
 * of both. Post turns transfer failures and non-2xx statuses into exceptions, and otherwise
 * returns the body.
 */
#include "backend/gateway/GraphQLHttpClient.h"

#include "platform/graphql/BackendUnreachableError.h"
#include "backend/gateway/HttpTransport.h"

#include <stdexcept>

void GraphQLHttpClient::SetDefaultRequestHeader(const std::string& key, const std::optional<std::string>& value) {
    std::lock_guard lock(mutex_);
    // Keys are compared exactly, including case. A replaced header moves to the end of the list.
    std::erase_if(headers_, [&](const auto& header) { return header.first == key; });
    if (value) headers_.emplace_back(key, *value);
}

GraphQLHttpClient::Headers GraphQLHttpClient::DefaultRequestHeaders() const {
    std::lock_guard lock(mutex_);
    return headers_;
}

void GraphQLHttpClient::SetReplyObserver(ReplyObserver observer) {
    std::lock_guard lock(mutex_);
    observer_ = std::move(observer);
}

std::string GraphQLHttpClient::Post(HttpRequestMessage message, const engine::CancellationToken& cancellationToken,
                                    std::chrono::milliseconds timeout) {
    // Copied out so the lock is released before the blocking send; setters need not wait for the
    // network.
    ReplyObserver observer;
    {
        std::lock_guard lock(mutex_);
        for (const auto& header : headers_) message.headers.push_back(header);
        observer = observer_;
    }
    platform::graphql::HttpPostResult reply = HttpTransport::Send(message, cancellationToken, timeout);
    if (!reply.Error.empty()) throw platform::graphql::BackendUnreachableError(reply.Error);
    // Runs before the status check, so it also sees replies such as a 401 that throw below.
    if (observer) observer(reply, message.headers);
    if (reply.StatusCode < 200 || reply.StatusCode >= 300) {
        throw std::runtime_error("Response status code does not indicate success: " + std::to_string(reply.StatusCode) + ".");
    }
    return std::move(reply.Body);
}
