/*
 * Keeps session videos and thumbnails in three local folders, Upload, Cache and Temp, and links
 * them to the upload queue and the remote server. A scan lists Upload, copies each file into Cache
 * and queues the copy; when the queue reports success, the file in Upload is deleted and the Cache
 * copy stays. Reads go the other way: local folders first, then a download into Cache. The free
 * functions hold this logic and the class methods pass it their names and URLs, so another store
 * can reuse it with its own. Initialize must run before a scan, because it creates the folders and
 * subscribes to the queue.
 */
#include "media/sessionfiles/SessionFileManager.h"

#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"
#include "engine/storage/AppPaths.h"
#include "engine/storage/AtomicFile.h"
#include "foundation/analytics/AnalyticsManager.h"
#include "foundation/config/GlobalConfig.h"
#include "foundation/logging/Logger.h"
#include "media/recording/PendingRecordingMoves.h"
#include "media/recording/SceneRecorderQualityExtensions.h"
#include "media/upload/CopyFileSafely.h"
#include "media/upload/GraphQLFileUploadTask.h"
#include "media/upload/UploadManager.h"
#include "platform/graphql/HttpGetRequest.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>

namespace Fizzmoor::Common {
namespace fs = std::filesystem;
namespace {

// Replacements for the two platform folders, each independent of the other; an unset one means the
// platform's own folder is used.
struct Folders {
    std::optional<fs::path> persistent;
    std::optional<fs::path> cache;
};

// Paths are rebuilt from this value at each use and not kept anywhere, so a change made through
// SetAppFolders shows in the very next path.
Folders& Overrides() {
    static Folders folders;
    return folders;
}

// Owner of the single store, empty before Initialize and briefly during Reinitalize. It hands out
// a reference to the pointer itself so that those two can fill and clear it.
std::unique_ptr<SessionFileManager>& OptionalInstance() {
    static std::unique_ptr<SessionFileManager> instance;
    return instance;
}

fs::path PersistentDataPath() {
    return Overrides().persistent ? *Overrides().persistent : engine::AppPaths::PersistentDataPath();
}

fs::path TemporaryCachePath() {
    return Overrides().cache ? *Overrides().cache : engine::AppPaths::TemporaryCachePath();
}

// Printable for a log line: anything outside plain ASCII as \xNN.
std::string Printable(const std::string& text) {
    std::string out;
    // The unsigned type matters: a byte such as 0xe9 held in a signed char would be negative and
    // print as more than two hex digits.
    for (unsigned char c : text) {
        // The backslash is escaped too, so that a "\x0a" in the log can only mean a real newline
        // byte and not those four characters typed in the text.
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            out += static_cast<char>(c);
        } else {
            // Room for the backslash, the x, two digits and the terminating zero.
            char buffer[5];
            std::snprintf(buffer, sizeof buffer, "\\x%02x", c);
            out += buffer;
        }
    }
    return out;
}

// Builds "<localId>_<quality description><extension>", the one name shared by local paths and
// remote URLs. Checking the id here means that no path or URL is built from an id holding a slash
// or a dot, which could lead out of the session folders; such an id throws instead.
std::string SessionFileName(const std::string& localId, SceneRecorder::Quality quality, const char* extension) {
    if (!SessionFileManager::IsValidLocalId(localId)) {
        throw std::invalid_argument("localId: not a session local id: \"" + Printable(localId) + "\"");
    }
    return localId + "_" + SceneRecorderQualityExtensions::Description(quality) + extension;
}

using Utils::Upload::UploadManager;
using Utils::Upload::UploadTask;

// Ten minutes, since a whole video may have to arrive; the HEAD request below carries no body and
// gets thirty seconds.
constexpr std::chrono::milliseconds kDownloadTimeout{10 * 60 * 1000};
constexpr std::chrono::milliseconds kHeadTimeout{30 * 1000};

// The file's birth time where the file system keeps one, else its last change.
std::chrono::system_clock::time_point CreationTime(const fs::path& path) {
    struct statx info {};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &info) == 0) {
        // The mask tells which fields the file system really filled in. Asking for the birth time
        // doesn't guarantee it, so it has to be tested before the value is used.
        const auto& stamp = (info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_mtime;
        return std::chrono::system_clock::time_point(std::chrono::seconds(stamp.tv_sec)) +
               std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::nanoseconds(stamp.tv_nsec));
    }
    // When statx fails, for instance because the file has vanished, the answer is the clock's
    // epoch and not an exception.
    return std::chrono::system_clock::time_point{};
}

// Compares whole path elements and not characters, so "/data/Sessions2/a.mp4" is not inside
// "/data/Sessions". Normalising first resolves ".." by text alone; the disk isn't read and
// symbolic links aren't followed. The last condition demands at least one element beyond the
// folder, so "/data/Sessions" isn't inside itself.
bool StartsWith(const fs::path& path, const fs::path& folder) {
    auto p = path.lexically_normal();
    auto f = folder.lexically_normal();
    auto [folderEnd, pathAt] = std::mismatch(f.begin(), f.end(), p.begin(), p.end());
    // A trailing separator of the folder leaves an empty last element.
    return (folderEnd == f.end() || (std::next(folderEnd) == f.end() && folderEnd->empty())) && pathAt != p.end();
}

// "<name>.part-<pid>-<n>" of CopyFileSafely and the recorder's move, ".<name>.<pid>-<n>.tmp" of the
// picture writer (and its older visible form), "<name>.tmp-<pid>-<n>" of AtomicFile: the writer's
// process id, or 0 when the name is no writer's temporary.
long TemporaryWriterPid(const std::string& name) {
    // Compiled once, on first use. The only group in each pattern is the process id:
    // ".a.mp4.part-812-3", ".a.jpg.812-3.tmp" and "a.mp4.tmp-812-3" all give 812. The first
    // pattern needs the leading dot, and regex_match needs the whole name to fit, so "a.mp4" gives
    // 0.
    static const std::regex patterns[] = {std::regex(R"(\..+\.part-(\d+)-\d+)"), std::regex(R"(.+\.(\d+)-\d+\.tmp)"),
                                          std::regex(R"(.+\.tmp-(\d+)-\d+)")};
    std::smatch match;
    for (const std::regex& pattern : patterns) {
        if (std::regex_match(name, match, pattern)) return std::strtol(match[1].str().c_str(), nullptr, 10);
    }
    return 0;
}

// Signal 0 delivers nothing and only asks whether the process exists. Only ESRCH counts as gone,
// because EPERM means that the process runs under another user. Ids of 0 or below are kept out
// since kill would take them as process groups.
bool IsProcessGone(long pid) { return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

}  // namespace

// Rejects hidden names and compares the extension with case, so "a.MP4" is refused. A writer's
// temporary such as "a.mp4.tmp-812-3" fails as well, because its extension is ".tmp-812-3".
bool IsSessionFileName(const std::string& fileName) {
    if (fileName.empty() || fileName[0] == '.') return false;
    const std::string extension = fs::path(fileName).extension().string();
    return extension == ".mp4" || extension == ".jpg";
}

// Searches Temp, then Cache, then Upload. A file found only in Upload is answered with its Cache
// copy, because the one in Upload is deleted as soon as its upload succeeds and a caller would be
// left with a dead path. That copy can be large, so the call may block for a while.
std::optional<std::string> FindLocalSessionFile(const std::string& fileName) {
    using Location = SessionFileManager::Location;
    const fs::path temp = SessionFileManager::GetLocalRootPath(Location::Temp) / fileName;
    // Only files count: a folder of that name is no session file.
    if (fs::is_regular_file(temp)) return temp.string();
    const fs::path cache = SessionFileManager::GetLocalRootPath(Location::Cache) / fileName;
    if (fs::is_regular_file(cache)) return cache.string();
    const fs::path upload = SessionFileManager::GetLocalRootPath(Location::Upload) / fileName;
    if (fs::is_regular_file(upload)) {
        // The Upload file stays until its upload has succeeded; an existing copy is kept.
        Utils::Upload::CopyFileSafely(upload, cache);
        return cache.string();
    }
    return std::nullopt;
}

// Looks for a local file first and downloads only when there is none. A failed download is logged
// and answered with nullopt, while an exception from the local lookup, such as a failed copy,
// reaches the awaiting caller.
engine::Task<std::optional<std::string>> FetchSessionFile(std::string fileName, std::string remoteUrl,
                                                          std::function<bool()> downloadAllowed) {
    auto lookup = [fileName] { return FindLocalSessionFile(fileName); };
    std::optional<std::string> local = co_await engine::RunOnThreadPool(lookup);
    if (local) co_return local;
    // An empty function means that downloading is allowed. The question is asked only after the
    // local lookup has failed, so a file already on the device is returned even when downloads are
    // off.
    if (downloadAllowed && !downloadAllowed()) co_return std::nullopt;
    const std::string cachePath = (SessionFileManager::GetLocalRootPath(SessionFileManager::Location::Cache) / fileName).string();
    std::string error;
    try {
        co_await SessionFileManager::DownloadFile(remoteUrl, cachePath);
    } catch (const std::exception& failure) {
        error = failure.what();
    }
    if (!error.empty()) {
        Logger::LogError("Failed to download file: " + error);
        co_return std::nullopt;
    }
    co_return cachePath;
}

// Turns a file of the Upload folder into a task that sends its Cache copy. A missing file throws;
// nullptr means that there is nothing to queue: not a session file, already queued, or empty. It
// doesn't add the task to the queue, which is left to the caller.
std::shared_ptr<UploadTask> PrepareSessionUploadTask(const std::string& path) {
    if (!fs::exists(path)) throw std::invalid_argument("File " + path + " does not exist.");
    const std::string id = engine::AppPaths::GetFileName(path);
    // Not a session file (a hidden or temporary file beside them).
    if (!IsSessionFileName(id)) return nullptr;
    // Tasks are known by bare file name, so this test comes before the copying and spares that
    // work on each later scan while the task is still queued.
    if (UploadManager::instance().ContainsTask(id)) return nullptr;
    if (fs::file_size(path) == 0) {
        Logger::LogError("Session file " + path + " is empty; it is not uploaded.");
        return nullptr;
    }
    const std::string remoteFilename = SessionFileManager::GetRemoteFilename(path);
    // Taken from the original, since the Cache copy is a separate file with times of its own.
    const auto creationDate = CreationTime(path);
    const fs::path copy = SessionFileManager::GetLocalRootPath(SessionFileManager::Location::Cache) / id;
    std::error_code sizeError;
    // If the copy's size can't be read, file_size returns the largest possible value, which also
    // counts as a mismatch. Only lengths are compared: a 300-byte copy beside a 500-byte recording
    // is replaced, while one of equal length is used as it is.
    if (fs::is_regular_file(copy) && fs::file_size(copy, sizeError) != fs::file_size(path)) {
        // A copy of another length is not this file: uploading it would lose the recording.
        Logger::LogError("The cached copy " + copy.string() + " does not match " + path + "; copying it again.");
        // Has to go before the copy step, which keeps a file that is already there.
        fs::remove(copy);
    }
    Utils::Upload::CopyFileSafely(path, copy);
    Logger::Log("Copied " + path + " -> " + copy.string() + " for upload.");
    return std::make_shared<Utils::Upload::GraphQLFileUploadTask>(
        Utils::Upload::UploadRequest(id, copy.string(), remoteFilename, creationDate), path);
}

// Runs the whole scan on the thread pool, since it lists, copies and moves files. The prepare
// function is the caller's, so each store can apply its own conditions; it must therefore be fit
// to run off the main thread.
engine::Task<void> ScanSessionUploads(std::function<std::shared_ptr<UploadTask>(const std::string&)> prepare) {
    auto scan = [prepare] {
        // Recordings whose move into a session folder failed earlier go there first.
        PendingRecordingMoves::RetryAll(PersistentDataPath());
        std::vector<std::shared_ptr<UploadTask>> tasks;
        for (const std::string& file : SessionFileManager::ListFiles(SessionFileManager::Location::Upload)) {
            // One file that vanished or cannot be copied ends only its own entry.
            try {
                // A null task is a normal answer for a file that needs no upload and is passed
                // over without a log line.
                if (std::shared_ptr<UploadTask> task = prepare(file)) tasks.push_back(std::move(task));
            } catch (const std::exception& error) {
                Logger::LogError("Upload scan: " + file + " left out: " + error.what());
            }
        }
        // Added in one call after the loop, so nothing is queued if listing the folder throws.
        UploadManager::instance().AddUploadTasks(tasks);
    };
    std::exception_ptr failure;
    try {
        co_await engine::RunOnThreadPool(scan);
    } catch (const std::exception& error) {
        Logger::LogError(std::string("Upload scan ended: ") + error.what());
        failure = std::current_exception();
    }
    // The failure is logged above and still handed to the awaiting caller; the statistics below
    // are sent only after a scan that got through.
    if (failure) std::rethrow_exception(failure);
    SessionFileManager::TrackSessionFileStats();
}

// Finds the original by the copy's file name, which works because the copy keeps that name in
// Cache. Removing a file that is already gone is not an error, so a second call for the same task
// does no harm.
void DeleteUploadedOriginal(const UploadTask& task) {
    const std::string& copy = task.uploadRequest.fullLocalFilePath;
    const fs::path original =
        SessionFileManager::GetLocalRootPath(SessionFileManager::Location::Upload) / engine::AppPaths::GetFileName(copy);
    Logger::Log(copy + " is uploaded, deleting original file " + original.string() + ".");
    std::error_code error;
    fs::remove(original, error);
    if (error) Logger::LogError("Could not delete " + original.string() + ": " + error.message());
}

// Success deletes the original. A failed task stays in the queue as long as its copy or its
// original exists, and is dropped only when neither is found.
void ReactToUploadTaskChange(const std::shared_ptr<UploadTask>& task) {
    if (!task) return;
    const UploadTask::State state = task->CurrentState();
    const std::string& copy = task->uploadRequest.fullLocalFilePath;
    const fs::path original =
        SessionFileManager::GetLocalRootPath(SessionFileManager::Location::Upload) / engine::AppPaths::GetFileName(copy);
    if (state == UploadTask::State::Succeeded) {
        DeleteUploadedOriginal(*task);
    } else if (state == UploadTask::State::Failed) {
        std::error_code error;
        if (!fs::exists(copy, error) && !fs::exists(original, error) && UploadManager::instance().ContainsTask(task->id)) {
            // Nothing is left to send: retrying would only keep a place in the queue.
            Logger::LogError("Upload of " + task->id + " dropped: its file is gone.");
            UploadManager::instance().uploadTaskStore->Remove(task->id);
        }
    }
    // Reported for each change, also for a task just dropped from the queue; the shared pointer
    // held by the caller keeps it alive until here.
    AnalyticsManager::shared().TrackUploadTaskStatus(*task);
}

void SubscribeToUploadTasks(std::function<void(const std::shared_ptr<UploadTask>&)> react,
                            engine::CancellationToken token) {
    UploadManager::instance().onTaskChanged().Subscribe(std::move(react), std::move(token));
}

SessionFileManager::SessionFileManager(std::string serverRootPath, std::string applicationId)
    : serverRootPath_(std::move(serverRootPath)), applicationId_(std::move(applicationId)) {}

SessionFileManager& SessionFileManager::instance() {
    if (!OptionalInstance()) Initialize(std::nullopt);
    if (!OptionalInstance()) throw std::runtime_error("Failed to initialize SessionFileManager.");
    return *OptionalInstance();
}

// Does nothing when a store already exists, so a different server root passed later is ignored;
// Reinitalize is the way to change it. Without a root the configured endpoint is used.
void SessionFileManager::Initialize(std::optional<std::string> optionalServerRootPath) {
    if (OptionalInstance()) return;
    GlobalConfig& config = GlobalConfig::instance();
    std::string root = optionalServerRootPath ? *optionalServerRootPath : config.parseEndpoint;
    // Stored before subscribing, because the subscription takes its token from this instance.
    OptionalInstance() = std::make_unique<SessionFileManager>(std::move(root), config.parseApplicationId);
    SubscribeToUploadTasks([](const std::shared_ptr<UploadTask>& task) { ReactToUploadTaskChange(task); },
                           OptionalInstance()->cts.Token());
    // Created up front because ListFiles throws on a missing folder, which would end an upload
    // scan.
    for (Location location : {Location::Upload, Location::Cache, Location::Temp}) {
        CreateDirectoryIfNeeded(GetLocalRootPath(location));
    }
    Logger::Log("Initialized SessionFileManager");
}

// The old subscription is cancelled before its owner goes, or each task change would be handled
// twice. The reset is needed too, since Initialize returns at once while an instance exists.
// References obtained earlier from instance() are invalid afterwards.
void SessionFileManager::Reinitalize(std::optional<std::string> optionalServerRootPath) {
    if (OptionalInstance()) OptionalInstance()->cts.Cancel();
    OptionalInstance().reset();
    Initialize(std::move(optionalServerRootPath));
}

void SessionFileManager::CreateDirectoryIfNeeded(const fs::path& directoryPath) {
    if (fs::is_directory(directoryPath)) return;
    fs::create_directories(directoryPath);  // throws fs::filesystem_error with the path
    Logger::Log("Created directory " + directoryPath.string());
}

// Only Upload lies under the persistent folder, as it holds recordings still to be sent; the other
// two lie under the temporary cache folder. The throw at the end is reached only by a number cast
// to Location that matches no enumerator.
fs::path SessionFileManager::GetLocalRootPath(Location location) {
    switch (location) {
        case Location::Upload: return PersistentDataPath() / serverRoot;
        case Location::Cache: return TemporaryCachePath() / serverRoot / "Cache";
        case Location::Temp: return TemporaryCachePath() / serverRoot / "Temp";
    }
    throw std::invalid_argument("Unknown location type " + std::to_string(static_cast<int32_t>(location)) + ".");
}

std::string SessionFileManager::GetRemoteFilename(const std::string& path) {
    return std::string(serverRoot) + "_" + engine::AppPaths::GetFileName(path);
}

std::string SessionFileManager::GetLocalSessionVideoPath(const std::string& localId, SceneRecorder::Quality quality,
                                                         Location location) {
    std::string name = SessionFileName(localId, quality, ".mp4");
    return (GetLocalRootPath(location) / name).string();
}

std::string SessionFileManager::GetLocalSessionVideoThumbnailPath(const std::string& localId,
                                                                  SceneRecorder::Quality quality, Location location) {
    std::string name = SessionFileName(localId, quality, ".jpg");
    return (GetLocalRootPath(location) / name).string();
}

// Judges the text of the path only, so a file that doesn't exist can still be local.
bool SessionFileManager::IsPathLocalPath(const std::string& path) {
    for (Location location : {Location::Upload, Location::Cache, Location::Temp}) {
        if (StartsWith(path, GetLocalRootPath(location))) return true;
    }
    return false;
}

// Accepts ASCII letters, digits, underscore and hyphen. The ranges are written out so that the
// locale has no say, and bytes above 0x7f fail. An empty id is refused, and so is "../a" for its
// dots and slash. Each refusal is logged with the id made printable.
bool SessionFileManager::IsValidLocalId(const std::string& localId) {
    bool valid = !localId.empty();
    for (char c : localId) {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                             c == '-';
        valid = valid && allowed;
    }
    if (!valid) Logger::LogError("SessionFileManager: refused the session local id \"" + Printable(localId) + "\"");
    return valid;
}

std::string SessionFileManager::GetRemoteSessionVideoPath(const std::string& localId,
                                                          SceneRecorder::Quality quality) const {
    // The id needs no URL escaping, because the characters that IsValidLocalId lets through are
    // all plain in a URL.
    return serverRootPath_ + "/files/" + applicationId_ + "/" + std::string(serverRoot) + "_" +
           SessionFileName(localId, quality, ".mp4");
}

std::string SessionFileManager::GetRemoteSessionVideoThumbnailPath(const std::string& localId,
                                                                   SceneRecorder::Quality quality) const {
    return serverRootPath_ + "/files/" + applicationId_ + "/" + std::string(serverRoot) + "_" +
           SessionFileName(localId, quality, ".jpg");
}

// Works on the calling thread, including the copy from Upload to Cache when that is the only place
// the file is found. The remote URL is returned without asking the server whether the file exists.
std::string SessionFileManager::GetSessionVideoPath(const std::string& localId, SceneRecorder::Quality quality) const {
    if (auto local = FindLocalSessionFile(SessionFileName(localId, quality, ".mp4"))) return *local;
    return GetRemoteSessionVideoPath(localId, quality);
}

std::string SessionFileManager::GetSessionVideoThumbnailPath(const std::string& localId,
                                                             SceneRecorder::Quality quality) const {
    if (auto local = FindLocalSessionFile(SessionFileName(localId, quality, ".jpg"))) return *local;
    return GetRemoteSessionVideoThumbnailPath(localId, quality);
}

// A plain function and not a coroutine, so an invalid id throws at the call and not at the await.
// Name and URL are worked out before the task is made, so the task doesn't touch this object and
// may outlive it, for example across Reinitalize.
engine::Task<std::optional<std::string>> SessionFileManager::GetSessionVideo(std::string localId,
                                                                            SceneRecorder::Quality quality) const {
    std::string name = SessionFileName(localId, quality, ".mp4");
    return FetchSessionFile(std::move(name), GetRemoteSessionVideoPath(localId, quality), {});
}

engine::Task<std::optional<std::string>> SessionFileManager::GetSessionVideoThumbnail(
    std::string localId, SceneRecorder::Quality quality) const {
    std::string name = SessionFileName(localId, quality, ".jpg");
    return FetchSessionFile(std::move(name), GetRemoteSessionVideoThumbnailPath(localId, quality), {});
}

// Fetches the whole body into memory, limited by kMaxDownloadBytes, and then writes it out, both
// on the thread pool. An error is thrown before the write, so a failed request leaves the output
// path untouched.
engine::Task<void> SessionFileManager::DownloadFile(std::string url, std::string outputPath) {
    co_await engine::SwitchToMainThread();
    Logger::Log("Downloading file " + url + " to " + outputPath + " ...");
    auto fetch = [url] {
        return platform::graphql::HttpGetRequest::Get(url, kMaxDownloadBytes, engine::CancellationToken(), kDownloadTimeout);
    };
    platform::graphql::HttpPostResult result = co_await engine::RunOnThreadPool(fetch);
    if (!result.Error.empty()) throw std::runtime_error(result.Error);
    // Shared so that copying the write function copies a pointer and not the whole body.
    auto body = std::make_shared<std::string>(std::move(result.Body));
    auto write = [outputPath, body] { engine::AtomicFile::WriteAll(outputPath, *body); };
    co_await engine::RunOnThreadPool(write);
}

// Any error gives false, a timeout or lost connection as much as a missing file, so false doesn't
// prove that the file is absent.
engine::Task<bool> SessionFileManager::IsRemoteFileExist(std::string url) {
    Logger::Log("Checking if " + url + " exists ...");
    auto head = [url] { return platform::graphql::HttpGetRequest::Head(url, engine::CancellationToken(), kHeadTimeout); };
    platform::graphql::HttpPostResult result = co_await engine::RunOnThreadPool(head);
    co_return result.Error.empty();
}

engine::Task<void> SessionFileManager::ScanUploadDirectoryAndUpload() const {
    return ScanSessionUploads([](const std::string& path) { return PrepareSessionUploadTask(path); });
}

std::shared_ptr<UploadTask> SessionFileManager::PrepareUploadTaskIfNeeded(const std::string& path) const {
    return PrepareSessionUploadTask(path);
}

void SessionFileManager::OnUploadTaskSucceeded(const UploadTask& task) const { DeleteUploadedOriginal(task); }

void SessionFileManager::TrackSessionFileStats() {
    int counts[3] = {0, 0, 0};
    int64_t bytes[3] = {0, 0, 0};
    for (Location location : {Location::Upload, Location::Cache, Location::Temp}) {
        // The enumerator's number is the array index, so the three locations must keep the values
        // 0 to 2, and the order of the arguments sent below rests on them.
        const int i = static_cast<int>(location);
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(GetLocalRootPath(location), error)) {
            std::error_code sizeError;
            if (!entry.is_regular_file(sizeError)) continue;
            const auto size = entry.file_size(sizeError);
            ++counts[i];
            // A file whose size can't be read is still counted, with 0 bytes.
            bytes[i] += sizeError ? 0 : static_cast<int64_t>(size);
        }
    }
    if (counts[0] == 0) return;
    AnalyticsManager::shared().SessionFileManagerStats(counts[0], bytes[0], counts[1], bytes[1], counts[2], bytes[2]);
}

// Deletes leftovers of two kinds: writers' temporaries in all three folders, and old session files
// in Temp. Finished session files in Upload and Cache are left alone whatever their age.
SessionFileManager::StaleFiles SessionFileManager::RemoveStaleFiles(fs::file_time_type now, std::chrono::hours tempAge) {
    StaleFiles removed;
    for (Location location : {Location::Upload, Location::Cache, Location::Temp}) {
        const fs::path folder = GetLocalRootPath(location);
        std::error_code error;
        std::vector<fs::directory_entry> entries;
        // The listing is completed before anything is deleted, since removing entries during the
        // walk makes it unspecified which ones are still visited. If the walk fails midway, the
        // entries gathered so far are still handled.
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) entries.push_back(*it);
        if (error && error != std::errc::no_such_file_or_directory) {
            Logger::LogError("SessionFileManager: cannot list " + folder.string() + ": " + error.message());
        }
        for (const fs::directory_entry& entry : entries) {
            std::error_code entryError;
            if (!entry.is_regular_file(entryError)) continue;
            const std::string name = entry.path().filename().string();
            const auto written = entry.last_write_time(entryError);
            if (entryError) continue;
            // Strictly greater: with a tempAge of 24 hours, a file written 25 hours ago is old and
            // one written exactly 24 hours ago is not.
            const bool old = now - written > tempAge;
            const long writer = TemporaryWriterPid(name);
            // A temporary goes at once when its writer has ended. While the process id is in use
            // it may still be being written, so it stays until it is old; the age rule also
            // catches an id that the system has since given to another process.
            const bool staleTemporary = writer != 0 && (IsProcessGone(writer) || old);
            // No match runs before the first scene, so every old Temp session file is left over.
            const bool oldTempFile = location == Location::Temp && writer == 0 && IsSessionFileName(name) && old;
            if (!staleTemporary && !oldTempFile) continue;
            const auto size = entry.file_size(entryError);
            // False without an error means that the file was already gone; it is neither logged
            // nor counted.
            if (!fs::remove(entry.path(), entryError)) {
                if (entryError) Logger::LogError("SessionFileManager: cannot delete " + entry.path().string() + ": " + entryError.message());
                continue;
            }
            // A file can't be of both kinds, because one needs a writer's id and the other needs
            // none.
            auto& tally = staleTemporary ? removed.temporaries : removed.tempFiles;
            ++tally.count;
            tally.bytes += static_cast<int64_t>(size);
        }
    }
    if (removed.tempFiles.count > 0) {
        Logger::Log("SessionFileManager: deleted " + std::to_string(removed.tempFiles.count) +
                    " Temp session file(s) older than a day (" + std::to_string(removed.tempFiles.bytes) + " bytes)");
    }
    if (removed.temporaries.count > 0) {
        Logger::Log("SessionFileManager: removed " + std::to_string(removed.temporaries.count) +
                    " unfinished temporary file(s) of earlier runs (" + std::to_string(removed.temporaries.bytes) + " bytes)");
    }
    return removed;
}

// Lists regular files of any name, temporaries included, in no particular order and without
// entering subfolders. Throws when the folder is missing.
std::vector<std::string> SessionFileManager::ListFiles(Location location) {
    std::vector<std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(GetLocalRootPath(location))) {
        if (entry.is_regular_file()) files.push_back(entry.path().string());
    }
    return files;
}

// Deletes everything ListFiles finds. For Upload that includes recordings not sent yet. Only files
// really removed are counted.
int SessionFileManager::PurgeFiles(Location location) {
    int deleted = 0;
    for (const std::string& file : ListFiles(location)) {
        std::error_code error;
        if (fs::remove(file, error) && !error) {
            ++deleted;
        } else if (error) {
            Logger::LogError("SessionFileManager: could not delete " + file + ": " + error.message());
        }
    }
    return deleted;
}

int SessionFileManager::PurgeSingleFile(const std::string& localId) {
    int count = 0;
    for (Location location : {Location::Upload, Location::Cache, Location::Temp}) {
        // One try for each folder, so a file that can't be deleted in one doesn't keep the others
        // from being cleared. An invalid id fails in all three and gives 0.
        try {
            for (const std::string& path : {GetLocalSessionVideoPath(localId, SceneRecorder::Quality::P720, location),
                                            GetLocalSessionVideoThumbnailPath(localId, SceneRecorder::Quality::P720,
                                                                              location)}) {
                fs::remove(path);  // a missing file is no error
            }
            count += 2;
        } catch (const std::exception& error) {
            Logger::LogError(std::string("SessionFileManager: ") + error.what());
        }
    }
    return count;
}

// Measures the P720 video only. The result 0 stands for a missing file as well as an empty one,
// while an invalid id throws.
int64_t SessionFileManager::GetFileSize(const std::string& localId, Location location) {
    const std::string path = GetLocalSessionVideoPath(localId, SceneRecorder::Quality::P720, location);
    std::error_code error;
    const auto size = fs::file_size(path, error);
    if (error) {
        engine::LogWarning("File not found at " + path);
        return 0;
    }
    return static_cast<int64_t>(size);
}

// Puts both trees under one root, so Cache and Temp become subfolders of Upload. They don't mix,
// because the listings take only regular files of the folder itself.
void SessionFileManager::SetRootFolder(std::optional<fs::path> root) { SetAppFolders(root, root); }

// Replaces both values together: passing nullopt for one returns it to the platform's folder even
// if it was set before. No folders are created here, so call it before Initialize, or follow it
// with Reinitalize.
void SessionFileManager::SetAppFolders(std::optional<fs::path> persistentDataPath,
                                       std::optional<fs::path> temporaryCachePath) {
    Overrides() = Folders{std::move(persistentDataPath), std::move(temporaryCachePath)};
}

}  // namespace Fizzmoor::Common
