#include "platform/graphql/CurlHttpClient.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace platform::graphql {
namespace {

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t Append(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const engine::CancellationToken*>(user)->IsCancellationRequested() ? 1 : 0;
}

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace

CurlHttpClient::CurlHttpClient(HttpClientConfiguration configuration) : configuration_(std::move(configuration)) {
    GlobalInit();
}

HttpPostResult CurlHttpClient::PostJson(const std::string& body, const engine::CancellationToken& cancellationToken) {
    HttpPostResult result;
    std::unique_ptr<CURL, EasyDeleter> handle(curl_easy_init());
    if (!handle) {
        result.Error = "Could not create an HTTP request.";
        return result;
    }
    std::unique_ptr<curl_slist, ListDeleter> headers;
    auto addHeader = [&](const std::string& line) {
        curl_slist* next = curl_slist_append(headers.get(), line.c_str());
        if (next) {
            headers.release();
            headers.reset(next);
        }
    };
    addHeader("Content-Type: application/json; charset=utf-8");
    addHeader("Accept: application/json");
    for (const auto& [name, value] : configuration_.DefaultRequestHeaders) addHeader(name + ": " + value);

    CURL* h = handle.get();
    curl_easy_setopt(h, CURLOPT_URL, configuration_.BaseAddress.c_str());
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Append);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &result.Body);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &Progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &cancellationToken);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 30L);
    CURLcode code = curl_easy_perform(h);
    if (code != CURLE_OK) {
        result.Error = code == CURLE_ABORTED_BY_CALLBACK ? "The request was cancelled." : curl_easy_strerror(code);
        result.Body.clear();
        return result;
    }
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &result.StatusCode);
    return result;
}

}  // namespace platform::graphql
