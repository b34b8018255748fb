/*
 * GET and HEAD share one routine that sets up a libcurl transfer, runs it and turns the outcome
 * into a result. Failures come back as text in the result's Error, and the checks run in order:
 * URL, handle, transfer, then HTTP status.
 */
#include "platform/graphql/HttpGetRequest.h"

#include "platform/graphql/CurlTransfer.h"

#include <algorithm>
#include <cctype>

namespace platform::graphql {
namespace {

HttpPostResult Send(const std::string& url, bool head, size_t maxBodyBytes,
                    const engine::CancellationToken& cancellationToken, std::chrono::milliseconds timeout) {
    HttpPostResult result;
    if (!HttpGetRequest::IsHttpUrl(url)) {
        result.Error = "Only http and https URLs are fetched.";
        return result;
    }
    CurlTransfer transfer;
    if (!transfer.Handle()) {
        result.Error = "Could not create an HTTP request.";
        return result;
    }
    CURL* h = transfer.Handle();
    // The check above sees just the given URL; these limits make libcurl apply the same rule to
    // the targets of redirects.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
    if (head) curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    transfer.SetReplyLimit(maxBodyBytes);
    const CURLcode code = transfer.Perform(url, cancellationToken, timeout, result);
    if (code != CURLE_OK) {
        if (code == CURLE_ABORTED_BY_CALLBACK) {
            result.Error = "The request was cancelled.";
        } else if (code == CURLE_OPERATION_TIMEDOUT) {
            result.Error = "The request timed out.";
        } else {
            result.Error = transfer.DescribeFailure(code);
        }
        return result;
    }
    // libcurl counts a 404 as a completed transfer, so the status is tested separately. The error
    // page is dropped while StatusCode stays readable.
    if (result.StatusCode >= 400) {
        result.Error = "HTTP error " + std::to_string(result.StatusCode);
        result.Body.clear();
    }
    return result;
}

}  // namespace

bool HttpGetRequest::IsHttpUrl(const std::string& url) {
    std::string scheme = url.substr(0, url.find(':'));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    return (scheme == "http" || scheme == "https") && url.compare(scheme.size(), 3, "://") == 0;
}

HttpPostResult HttpGetRequest::Get(const std::string& url, size_t maxBodyBytes,
                                   const engine::CancellationToken& cancellationToken,
                                   std::chrono::milliseconds timeout) {
    return Send(url, false, maxBodyBytes, cancellationToken, timeout);
}

HttpPostResult HttpGetRequest::Head(const std::string& url, const engine::CancellationToken& cancellationToken,
                                    std::chrono::milliseconds timeout) {
    return Send(url, true, 0, cancellationToken, timeout);
}

}  // namespace platform::graphql
