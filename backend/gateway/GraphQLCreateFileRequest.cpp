#include "backend/gateway/GraphQLCreateFileRequest.h"

#include "platform/graphql/Exceptions.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <map>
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

std::string GraphQLCreateFileRequest::ContentTypeFor(const std::string& filename) {
    static const std::map<std::string, std::string> types = {
        {"mp4", "video/mp4"},   {"mov", "video/quicktime"}, {"webm", "video/webm"},  {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"}, {"png", "image/png"},       {"gif", "image/gif"},    {"json", "application/json"},
        {"txt", "text/plain"},  {"wav", "audio/wav"},       {"m4a", "audio/mp4"},
    };
    auto dot = filename.find_last_of('.');
    if (dot == std::string::npos) return "application/octet-stream";
    std::string extension = filename.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    auto it = types.find(extension);
    return it == types.end() ? "application/octet-stream" : it->second;
}

platform::graphql::HttpPostResult GraphQLCreateFileRequest::Send(
    const platform::graphql::HttpClientConfiguration& configuration,
    const engine::CancellationToken& cancellationToken) const {
    if (!file || !filename) throw platform::graphql::ArgumentException("No file or filename supplied");
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    platform::graphql::HttpPostResult result;
    std::unique_ptr<CURL, EasyDeleter> handle(curl_easy_init());
    if (!handle) {
        result.Error = "Could not create an HTTP request.";
        return result;
    }
    CURL* h = handle.get();
    std::unique_ptr<curl_mime, MimeDeleter> mime(curl_mime_init(h));
    curl_mimepart* part = curl_mime_addpart(mime.get());
    curl_mime_name(part, "operations");
    curl_mime_data(part, Operations, CURL_ZERO_TERMINATED);
    curl_mime_type(part, "text/plain; charset=utf-8");
    part = curl_mime_addpart(mime.get());
    curl_mime_name(part, "map");
    curl_mime_data(part, Map, CURL_ZERO_TERMINATED);
    curl_mime_type(part, "text/plain; charset=utf-8");
    part = curl_mime_addpart(mime.get());
    curl_mime_name(part, "0");
    curl_mime_filename(part, filename->c_str());
    curl_mime_type(part, ContentTypeFor(*filename).c_str());
    curl_mime_data_cb(part, -1, &ReadStream, nullptr, nullptr, file);

    std::unique_ptr<curl_slist, ListDeleter> headers;
    auto addHeader = [&](const std::string& line) {
        if (curl_slist* next = curl_slist_append(headers.get(), line.c_str())) {
            headers.release();
            headers.reset(next);
        }
    };
    addHeader("Accept: application/json");
    // Without this libcurl waits for a "100 Continue" before streaming the file.
    addHeader("Expect:");
    for (const auto& [name, value] : configuration.DefaultRequestHeaders) addHeader(name + ": " + value);

    curl_easy_setopt(h, CURLOPT_URL, configuration.BaseAddress.c_str());
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_MIMEPOST, mime.get());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Append);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &result.Body);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &Progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &cancellationToken);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 30L);
    CURLcode code = curl_easy_perform(h);
    if (code == CURLE_ABORTED_BY_CALLBACK && cancellationToken.IsCancellationRequested()) {
        throw engine::OperationCanceledException();
    }
    if (code != CURLE_OK) {
        result.Error = curl_easy_strerror(code);
        result.Body.clear();
        return result;
    }
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &result.StatusCode);
    return result;
}
