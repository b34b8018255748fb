/*
 * Brings one file from a URL or a local path to its final place by way of a temporary file. Fetch
 * opens the temporary file and fills a Sink, Transfer chooses curl or a local copy by the
 * location's prefix, and both push their bytes through Sink::Write, which enforces the expected
 * size and reports progress. Only after the byte count matches is the file flushed and then
 * renamed. A failure on the way removes the temporary file and is nested in an error that names
 * the location.
 */
#include "engine/content/ContentFetcher.h"

#include "engine/content/ContentException.h"
#include "engine/storage/AtomicFile.h"

#include <curl/curl.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

namespace engine {
namespace {

constexpr long kConnectTimeoutSeconds = 30;
// A transfer slower than 1 byte/s for this long has stalled.
constexpr long kStallSeconds = 60;

std::atomic<unsigned> partCounter{0};

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// State of one transfer, used by the curl callbacks and the local copy alike. Fetch opens and
// closes the descriptor; `progress` and `cancel` point to Fetch's arguments and must be set before
// a transfer starts.
struct Sink {
    int fd = -1;
    int64_t written = 0;
    int64_t expected = 0;
    bool tooLarge = false;
    int writeError = 0;
    const ContentFetcher::Progress* progress = nullptr;
    const std::atomic<bool>* cancel = nullptr;

    bool Write(const char* data, size_t size) {
        // Tested before anything is written, so a chunk that would overflow is refused whole: with
        // 100 expected and 90 written, a chunk of 20 leaves `written` at 90.
        if (written + static_cast<int64_t>(size) > expected) {
            tooLarge = true;
            return false;
        }
        while (size > 0) {
            // write may take only part of the data, so the loop advances by what was taken and
            // tries again after a signal.
            ssize_t done = ::write(fd, data, size);
            if (done < 0) {
                if (errno == EINTR) continue;
                writeError = errno;
                return false;
            }
            data += done;
            size -= static_cast<size_t>(done);
            written += done;
            if (*progress) (*progress)(done);
        }
        return true;
    }
};

// Returning fewer bytes than offered makes curl abort with a write error; FetchHttp then finds the
// real cause in the sink.
size_t CurlWrite(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    return sink->Write(data, size * count) ? size * count : 0;
}

// curl also calls this while no data arrives, so a cancel ends a silent connection too. It is
// called only because CURLOPT_NOPROGRESS is set to 0.
int CurlProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Sink*>(user)->cancel->load() ? 1 : 0;
}

void FetchHttp(const std::string& url, Sink& sink) {
    CURL* curl = curl_easy_init();
    if (!curl) throw ContentException("cannot start a transfer");
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    // Without this, the body of an error page such as a 404 would be written as the file's
    // content.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    // Together with the next option this ends a stalled transfer. No limit on the total time is
    // set, so a large file may take long as long as bytes keep coming.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CurlWrite);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &CurlProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &sink);
    CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    if (code == CURLE_OK) return;
    // Cancel, size and write failures reach curl only as a callback that aborted, so the sink and
    // the cancel flag are asked before curl's own code.
    if (sink.cancel->load()) throw ContentException("download cancelled");
    if (sink.tooLarge) throw ContentException("more than the expected " + std::to_string(sink.expected) + " bytes");
    if (sink.writeError) throw ContentException("cannot write the cache file: " + AtomicFile::ErrorText(sink.writeError));
    if (code == CURLE_HTTP_RETURNED_ERROR) throw ContentException("HTTP status " + std::to_string(status));
    throw ContentException(std::string(curl_easy_strerror(code)) + (errorText[0] ? std::string(": ") + errorText : ""));
}

void CopyLocal(const std::string& path, Sink& sink) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw ContentException("cannot open '" + path + "': " + AtomicFile::ErrorText(errno));
    char buffer[65536];
    for (;;) {
        if (sink.cancel->load()) {
            ::close(fd);
            throw ContentException("download cancelled");
        }
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            // Saved first, because close may change errno.
            int error = errno;
            ::close(fd);
            throw ContentException("cannot read '" + path + "': " + AtomicFile::ErrorText(error));
        }
        if (got == 0) break;
        if (!sink.Write(buffer, static_cast<size_t>(got))) {
            ::close(fd);
            if (sink.tooLarge) throw ContentException("more than the expected " + std::to_string(sink.expected) + " bytes");
            throw ContentException("cannot write the cache file: " + AtomicFile::ErrorText(sink.writeError));
        }
    }
    ::close(fd);
}

void Transfer(const std::string& location, Sink& sink) {
    if (StartsWith(location, "http://") || StartsWith(location, "https://")) {
        FetchHttp(location, sink);
    } else if (StartsWith(location, "file://")) {
        CopyLocal(location.substr(7), sink);
    } else if (location.find("://") != std::string::npos) {
        throw ContentException("unsupported location scheme");
    } else {
        CopyLocal(location, sink);
    }
    // Surplus bytes were already refused by the sink, so this catches transfers that ended early
    // without an error, such as 1000 of 1234 bytes.
    if (sink.written != sink.expected) {
        throw ContentException("incomplete: " + std::to_string(sink.written) + " of " + std::to_string(sink.expected) +
                               " bytes");
    }
}

}  // namespace

void ContentFetcher::GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void ContentFetcher::Fetch(const std::string& location, const std::filesystem::path& destination,
                           int64_t expectedSize, const Progress& progress, const std::atomic<bool>& cancel) {
    GlobalInit();
    std::filesystem::path part = destination;
    // The process id and the counter keep parallel fetches of one file apart, as in
    // "a.bin.part-4711-0". Appending to the name keeps the file in the destination's folder, so
    // the rename needs no copy.
    part += ".part-" + std::to_string(::getpid()) + "-" + std::to_string(partCounter.fetch_add(1));
    try {
        std::error_code folderError;
        std::filesystem::create_directories(destination.parent_path(), folderError);
        if (folderError) throw ContentException("cannot create the cache folder: " + folderError.message());
        Sink sink;
        sink.fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (sink.fd < 0) throw ContentException("cannot create '" + part.string() + "': " + AtomicFile::ErrorText(errno));
        sink.expected = expectedSize;
        sink.progress = &progress;
        sink.cancel = &cancel;
        try {
            Transfer(location, sink);
        } catch (...) {
            ::close(sink.fd);
            throw;
        }
        // Flushed before the rename, so that a crash cannot leave the final name on data that
        // never reached the disk.
        if (::fsync(sink.fd) != 0) {
            int error = errno;
            ::close(sink.fd);
            throw ContentException("cannot flush the cache file: " + AtomicFile::ErrorText(error));
        }
        ::close(sink.fd);
        if (::rename(part.c_str(), destination.c_str()) != 0) {
            throw ContentException("cannot move the cache file into place: " + AtomicFile::ErrorText(errno));
        }
        AtomicFile::SyncParentFolder(destination);
    } catch (...) {
        ::unlink(part.c_str());
        // Has to run inside the handler, because throw_with_nested takes the exception being
        // handled as the cause.
        std::throw_with_nested(ContentException("cannot fetch '" + location + "'"));
    }
}

}  // namespace engine
