#include "platform/graphql/CurlTransfer.h"

#include <mutex>

namespace platform::graphql {
namespace {

size_t Append(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const engine::CancellationToken*>(user)->IsCancellationRequested() ? 1 : 0;
}

}  // namespace

void CurlTransfer::GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CurlTransfer::CurlTransfer() {
    GlobalInit();
    handle_.reset(curl_easy_init());
}

CurlTransfer::~CurlTransfer() = default;

void CurlTransfer::AddHeader(const std::string& line) {
    if (curl_slist* next = curl_slist_append(headers_.get(), line.c_str())) {
        headers_.release();
        headers_.reset(next);
    }
}

void CurlTransfer::PostFields(std::string_view body) {
    CURL* h = handle_.get();
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
}

CURLcode CurlTransfer::Perform(const std::string& url, const engine::CancellationToken& cancellationToken,
                               std::chrono::milliseconds timeout, HttpPostResult& result) {
    CURL* h = handle_.get();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers_.get());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Append);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &result.Body);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &Progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &cancellationToken);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 30L);
    if (timeout.count() > 0) curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
    const CURLcode code = curl_easy_perform(h);
    if (code != CURLE_OK) {
        result.Body.clear();
        return code;
    }
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &result.StatusCode);
    return code;
}

}  // namespace platform::graphql
