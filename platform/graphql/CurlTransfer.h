#pragma once

#include "engine/base/Cancellation.h"
#include "platform/graphql/HttpClient.h"

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace platform::graphql {

// One HTTP request over a libcurl easy handle of its own: the header lines and body are set up
// first, then Perform blocks until the reply. Any thread; one transfer per thread at a time.
class CurlTransfer {
public:
    // Initialises libcurl (once per process) before the first handle is made.
    static void GlobalInit();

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

    // Sends the request to `url`: the reply's body lands in result.Body and, on CURLE_OK, its status
    // in result.StatusCode. Aborts (CURLE_ABORTED_BY_CALLBACK) once `cancellationToken` is
    // cancelled, and after `timeout` when that is positive (CURLE_OPERATION_TIMEDOUT). On any
    // failure result.Body is left empty; the caller words result.Error.
    CURLcode Perform(const std::string& url, const engine::CancellationToken& cancellationToken,
                     std::chrono::milliseconds timeout, HttpPostResult& result);

private:
    struct EasyDeleter {
        void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
    };
    struct ListDeleter {
        void operator()(curl_slist* list) const { curl_slist_free_all(list); }
    };

    std::unique_ptr<CURL, EasyDeleter> handle_;
    std::unique_ptr<curl_slist, ListDeleter> headers_;
};

}  // namespace platform::graphql
