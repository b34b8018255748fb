#include "backend/gateway/HttpTransport.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace {

size_t Append(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

size_t ReadStream(char* buffer, size_t size, size_t count, void* user) {
    auto* stream = static_cast<std::istream*>(user);
    stream->read(buffer, static_cast<std::streamsize>(size * count));
    if (stream->bad()) return CURL_READFUNC_ABORT;
    return static_cast<size_t>(stream->gcount());
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const engine::CancellationToken*>(user)->IsCancellationRequested() ? 1 : 0;
}

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct MimeDeleter {
    void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace

platform::graphql::HttpPostResult HttpTransport::Send(const HttpRequestMessage& message,
                                                      const engine::CancellationToken& cancellationToken,
                                                      std::chrono::milliseconds timeout) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    cancellationToken.ThrowIfCancellationRequested();

    platform::graphql::HttpPostResult result;
    std::unique_ptr<CURL, EasyDeleter> handle(curl_easy_init());
    if (!handle) {
        result.Error = "Could not create an HTTP request.";
        return result;
    }
    CURL* h = handle.get();
    std::unique_ptr<curl_slist, ListDeleter> headers;
    auto addHeader = [&](const std::string& line) {
        if (curl_slist* next = curl_slist_append(headers.get(), line.c_str())) {
            headers.release();
            headers.reset(next);
        }
    };
    addHeader("Accept: application/json");
    std::unique_ptr<curl_mime, MimeDeleter> mime;
    if (message.parts.empty()) {
        addHeader("Content-Type: application/json; charset=utf-8");
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, message.jsonBody.data());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(message.jsonBody.size()));
    } else {
        mime.reset(curl_mime_init(h));
        for (const auto& source : message.parts) {
            curl_mimepart* part = curl_mime_addpart(mime.get());
            curl_mime_name(part, source.name.c_str());
            if (source.filename) curl_mime_filename(part, source.filename->c_str());
            if (!source.contentType.empty()) curl_mime_type(part, source.contentType.c_str());
            if (source.stream) {
                curl_mime_data_cb(part, -1, &ReadStream, nullptr, nullptr, source.stream);
            } else {
                curl_mime_data(part, source.text.data(), source.text.size());
            }
        }
        // Without this libcurl waits for a "100 Continue" before streaming the body.
        addHeader("Expect:");
        curl_easy_setopt(h, CURLOPT_MIMEPOST, mime.get());
    }
    for (const auto& [name, value] : message.headers) addHeader(name + ": " + value);

    curl_easy_setopt(h, CURLOPT_URL, message.url.c_str());
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Append);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &result.Body);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &Progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &cancellationToken);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 30L);
    if (timeout.count() > 0) curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
    CURLcode code = curl_easy_perform(h);
    if (code == CURLE_ABORTED_BY_CALLBACK && cancellationToken.IsCancellationRequested()) {
        throw engine::OperationCanceledException();
    }
    if (code != CURLE_OK) {
        result.Error = code == CURLE_OPERATION_TIMEDOUT ? "The request timed out." : curl_easy_strerror(code);
        result.Body.clear();
        return result;
    }
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &result.StatusCode);
    return result;
}
