#pragma once

#include "engine/base/Cancellation.h"
#include "platform/graphql/HttpClient.h"

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform::graphql {

// One HTTP request over a libcurl easy handle of its own: the header lines and body are set up
// first, then Perform blocks until the reply. Any thread; one transfer per thread at a time.
class CurlTransfer {
public:
    // Initialises libcurl (once per process) before the first handle is made.
    static void GlobalInit();

    // The largest reply body a transfer keeps, unless it sets its own limit: a longer reply fails
    // as CURLE_FILESIZE_EXCEEDED with no body. A process-wide setting, 4 MiB by default; any thread.
    static constexpr size_t kDefaultMaxReplyBytes = 4u * 1024u * 1024u;
    static void SetMaxReplyBytes(size_t bytes);
    static size_t MaxReplyBytes();

    CurlTransfer();
    ~CurlTransfer();
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;

    // Null when libcurl could not make a handle; then nothing else may be called. For body
    // options the other members do not cover (a MIME body).
    CURL* Handle() const { return handle_.get(); }

    // "Name: value"; sent in the order added.
    void AddHeader(const std::string& line);
    // POSTs `body` as it stands; it must outlive Perform.
    void PostFields(std::string_view body);
    // This transfer's own reply limit in place of MaxReplyBytes().
    void SetReplyLimit(size_t bytes) { replyLimit_ = bytes; }

    // Sends the request to `url`: the reply's body lands in result.Body and, on CURLE_OK, its status
    // in result.StatusCode. Aborts (CURLE_ABORTED_BY_CALLBACK) once `cancellationToken` is
    // cancelled, and after `timeout` when that is positive (CURLE_OPERATION_TIMEDOUT). On any
    // failure result.Body is left empty; the caller words result.Error.
    CURLcode Perform(const std::string& url, const engine::CancellationToken& cancellationToken,
                     std::chrono::milliseconds timeout, HttpPostResult& result);
    // The error text of a failed Perform ("The reply is larger than N bytes." for an oversized
    // reply, else libcurl's words).
    std::string DescribeFailure(CURLcode code) const;
    size_t replyLimit() const { return replyLimit_ ? *replyLimit_ : MaxReplyBytes(); }

private:
    struct EasyDeleter {
        void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
    };
    struct ListDeleter {
        void operator()(curl_slist* list) const { curl_slist_free_all(list); }
    };

    std::unique_ptr<CURL, EasyDeleter> handle_;
    std::unique_ptr<curl_slist, ListDeleter> headers_;
    std::optional<size_t> replyLimit_;
};

}  // namespace platform::graphql
