/*
 * Runs one blocking libcurl request and collects its reply in memory up to a byte limit. Perform
 * hands libcurl two callbacks: Append stores the chunks and refuses one that would pass the limit,
 * and Progress polls the cancellation token. Headers and body are set before Perform, which passes
 * the header list to the handle. The default limit is an atomic shared by the process.
 */
#include "platform/graphql/CurlTransfer.h"

#include <atomic>
#include <mutex>

namespace platform::graphql {
namespace {

std::atomic<size_t> gMaxReplyBytes{CurlTransfer::kDefaultMaxReplyBytes};

struct ReplySink {
    std::string* body = nullptr;
    size_t limit = 0;
    bool tooLarge = false;
};

size_t Append(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<ReplySink*>(user);
    const size_t bytes = size * count;
    // The limit itself is allowed: with limit 10 and 8 bytes stored, a chunk of 2 fits and a chunk
    // of 3 is refused whole.
    if (sink->body->size() + bytes > sink->limit) {
        sink->tooLarge = true;
        return 0;  // ends the transfer with CURLE_WRITE_ERROR
    }
    sink->body->append(data, bytes);
    return bytes;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A nonzero return makes libcurl stop with CURLE_ABORTED_BY_CALLBACK.
    return static_cast<const engine::CancellationToken*>(user)->IsCancellationRequested() ? 1 : 0;
}

}  // namespace

void CurlTransfer::GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void CurlTransfer::SetMaxReplyBytes(size_t bytes) { gMaxReplyBytes.store(bytes); }

size_t CurlTransfer::MaxReplyBytes() { return gMaxReplyBytes.load(); }

CurlTransfer::CurlTransfer() {
    GlobalInit();
    handle_.reset(curl_easy_init());
}

CurlTransfer::~CurlTransfer() = default;

void CurlTransfer::AddHeader(const std::string& line) {
    if (curl_slist* next = curl_slist_append(headers_.get(), line.c_str())) {
        // The append returns the head of the list, which is the old pointer once the list has an
        // entry. Without the release, reset would free the list it is about to keep. When the
        // append fails, the old list stays as it was.
        headers_.release();
        headers_.reset(next);
    }
}

void CurlTransfer::PostFields(std::string_view body) {
    CURL* h = handle_.get();
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    // libcurl keeps this pointer without copying. The explicit size below lets the body hold zero
    // bytes and lack a terminator.
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
}

CURLcode CurlTransfer::Perform(const std::string& url, const engine::CancellationToken& cancellationToken,
                               std::chrono::milliseconds timeout, HttpPostResult& result) {
    CURL* h = handle_.get();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    // Keeps libcurl from using signals for time-outs, which matters when requests run on several
    // threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers_.get());
    ReplySink sink{&result.Body, replyLimit(), false};
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Append);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    // A reply that announces its length is refused before its body is read.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(sink.limit));
    // The progress callback is called only while NOPROGRESS is off.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &Progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &cancellationToken);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 30L);
    if (timeout.count() > 0) curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
    CURLcode code = curl_easy_perform(h);
    // Append's refusal arrives as a write error; renaming it gives both kinds of oversized reply
    // the same code.
    if (sink.tooLarge) code = CURLE_FILESIZE_EXCEEDED;
    if (code != CURLE_OK) {
        result.Body.clear();
        return code;
    }
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &result.StatusCode);
    return code;
}

std::string CurlTransfer::DescribeFailure(CURLcode code) const {
    if (code == CURLE_FILESIZE_EXCEEDED) return "The reply is larger than " + std::to_string(replyLimit()) + " bytes.";
    return curl_easy_strerror(code);
}

}  // namespace platform::graphql
