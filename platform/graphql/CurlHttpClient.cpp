/*
 * Posts a JSON body over a new CurlTransfer per call and turns a failed transfer into an error
 * text in the result.
 */
#include "platform/graphql/CurlHttpClient.h"

#include "platform/graphql/CurlTransfer.h"

#include <chrono>
#include <utility>

namespace platform::graphql {

CurlHttpClient::CurlHttpClient(HttpClientConfiguration configuration) : configuration_(std::move(configuration)) {
    CurlTransfer::GlobalInit();
}

HttpPostResult CurlHttpClient::PostJson(const std::string& body, const engine::CancellationToken& cancellationToken) {
    HttpPostResult result;
    CurlTransfer transfer;
    if (!transfer.Handle()) {
        result.Error = "Could not create an HTTP request.";
        return result;
    }
    transfer.AddHeader("Content-Type: application/json; charset=utf-8");
    transfer.AddHeader("Accept: application/json");
    // Configured headers are added after the two fixed ones and do not replace them.
    for (const auto& [name, value] : configuration_.DefaultRequestHeaders) transfer.AddHeader(name + ": " + value);
    transfer.PostFields(body);
    // A zero timeout sets no limit on the whole request; the connect limit and the token still
    // apply.
    const CURLcode code =
        transfer.Perform(configuration_.BaseAddress, cancellationToken, std::chrono::milliseconds::zero(), result);
    // An HTTP error status such as 500 is still CURLE_OK, so it shows only in StatusCode.
    if (code != CURLE_OK) {
        result.Error = code == CURLE_ABORTED_BY_CALLBACK ? "The request was cancelled." : transfer.DescribeFailure(code);
    }
    return result;
}

}  // namespace platform::graphql
