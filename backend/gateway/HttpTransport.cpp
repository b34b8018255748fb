/*
 * Translates a message into a libcurl transfer and runs it on the calling thread. The body is JSON
 * when there are no parts, otherwise a MIME form whose stream parts are read through ReadStream as
 * libcurl asks for data. Failures come back in the result's Error, while cancellation is thrown.
 */
#include "backend/gateway/HttpTransport.h"

#include "platform/graphql/CurlTransfer.h"

#include <curl/curl.h>

#include <istream>
#include <memory>

namespace {

// With 10 bytes left and room for 16, returns 10 and then 0, which tells libcurl the part has
// ended. Reaching the end sets eof and fail but not bad, so only a real read error aborts.
size_t ReadStream(char* buffer, size_t size, size_t count, void* user) {
    auto* stream = static_cast<std::istream*>(user);
    stream->read(buffer, static_cast<std::streamsize>(size * count));
    if (stream->bad()) return CURL_READFUNC_ABORT;
    return static_cast<size_t>(stream->gcount());
}

struct MimeDeleter {
    void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};

}  // namespace

platform::graphql::HttpPostResult HttpTransport::Send(const HttpRequestMessage& message,
                                                      const engine::CancellationToken& cancellationToken,
                                                      std::chrono::milliseconds timeout) {
    platform::graphql::CurlTransfer::GlobalInit();
    cancellationToken.ThrowIfCancellationRequested();

    platform::graphql::HttpPostResult result;
    platform::graphql::CurlTransfer transfer;
    if (!transfer.Handle()) {
        result.Error = "Could not create an HTTP request.";
        return result;
    }
    transfer.AddHeader("Accept: application/json");
    // libcurl does not copy the form, so it must live until Perform returns. Declared after
    // transfer, it is freed before it.
    std::unique_ptr<curl_mime, MimeDeleter> mime;
    if (message.parts.empty()) {
        transfer.AddHeader("Content-Type: application/json; charset=utf-8");
        transfer.PostFields(message.jsonBody);
    } else {
        mime.reset(curl_mime_init(transfer.Handle()));
        for (const auto& source : message.parts) {
            curl_mimepart* part = curl_mime_addpart(mime.get());
            curl_mime_name(part, source.name.c_str());
            if (source.filename) curl_mime_filename(part, source.filename->c_str());
            if (!source.contentType.empty()) curl_mime_type(part, source.contentType.c_str());
            if (source.stream) {
                // The size -1 means unknown, so the part ends when ReadStream returns 0. Without a
                // seek callback libcurl cannot rewind the stream to send it again.
                curl_mime_data_cb(part, -1, &ReadStream, nullptr, nullptr, source.stream);
            } else {
                curl_mime_data(part, source.text.data(), source.text.size());
            }
        }
        // Without this libcurl waits for a "100 Continue" before streaming the body.
        transfer.AddHeader("Expect:");
        curl_easy_setopt(transfer.Handle(), CURLOPT_MIMEPOST, mime.get());
    }
    for (const auto& [name, value] : message.headers) transfer.AddHeader(name + ": " + value);

    const CURLcode code = transfer.Perform(message.url, cancellationToken, timeout, result);
    // ReadStream's abort yields the same code, so the token is checked too; a broken stream is
    // then reported as an Error, not as a cancellation.
    if (code == CURLE_ABORTED_BY_CALLBACK && cancellationToken.IsCancellationRequested()) {
        throw engine::OperationCanceledException();
    }
    if (code != CURLE_OK) {
        result.Error = code == CURLE_OPERATION_TIMEDOUT ? "The request timed out." : transfer.DescribeFailure(code);
    }
    return result;
}
