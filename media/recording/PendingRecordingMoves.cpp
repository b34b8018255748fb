/*
 * Moves finished recordings to their destination without replacing a file there, and sets aside
 * those that could not be moved. Move places the file by hard link or by a complete copy and then
 * removes the old name. Keep gives a stuck recording a recognizable name and writes a record
 * beside it that holds the destination; RetryAll later finds those records in a folder and tries
 * each move again. All three hold one mutex for their whole run, so a retry cannot meet a
 * half-finished Keep or Move of the same process.
 */
#include "media/recording/PendingRecordingMoves.h"

#include "engine/base/Log.h"
#include "engine/storage/AppPaths.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/FileDescriptor.h"

#include <fmt/format.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace Fizzmoor::Common {
namespace fs = std::filesystem;
namespace {

constexpr const char* kLogPrefix = "SceneRecorder: ";

// Not recursive: code that already holds it calls MoveLocked, because calling Move there would
// lock it a second time.
std::mutex gMutex;
// Together with the process id this gives each temporary copy its own name.
std::atomic<unsigned> gCounter{0};

bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A used-up quota counts as full, since writing fails for the same practical reason.
bool IsDiskFull(int error) { return error == ENOSPC || error == EDQUOT; }

std::string Reason(int error, const fs::path& destination) {
    if (IsDiskFull(error)) return "the disk holding " + destination.parent_path().string() + " is full";
    return std::strerror(error);
}

[[noreturn]] void Fail(const fs::path& from, const fs::path& to, int error) {
    throw std::runtime_error(fmt::format("{}cannot move {} to {}: {}", kLogPrefix, from.string(), to.string(), Reason(error, to)));
}

// Copies `from` to a hidden temporary beside `to` and places it whole under `to` (never over an
// existing file); errno on failure, 0 on success. The temporary is gone either way.
int CopyWhole(const fs::path& from, const fs::path& to) {
    engine::FileDescriptor source(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (source.get() < 0) return errno;
    // The temporary lies in the destination's folder so that the final link stays within one file
    // system.
    const fs::path temporary = to.parent_path() / fmt::format(".{}.part-{}-{}", to.filename().string(), ::getpid(),
                                                              gCounter.fetch_add(1));
    // O_EXCL makes the open fail if the name exists, so a foreign file is never written into.
    engine::FileDescriptor target(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (target.get() < 0) return errno;
    // The error number is passed by value before the cleanup runs, because close and unlink may
    // overwrite errno. Releasing the descriptor first keeps its destructor from closing it again.
    auto failed = [&](int error) {
        ::close(target.release());
        ::unlink(temporary.c_str());
        return error;
    };
    std::vector<char> buffer(1 << 20);
    for (;;) {
        ssize_t got = ::read(source.get(), buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            return failed(errno);
        }
        if (got == 0) break;
        // A write may take fewer bytes than offered, so the loop goes on from where it stopped. If
        // 1048576 bytes were read and 1000000 written, the next call offers the remaining 48576.
        for (ssize_t done = 0; done < got;) {
            ssize_t written = ::write(target.get(), buffer.data() + done, static_cast<size_t>(got - done));
            if (written < 0) {
                if (errno == EINTR) continue;
                return failed(errno);
            }
            done += written;
        }
    }
    // The contents are forced to disk before the final name exists, so that name does not come to
    // stand for a partly written file after a power loss.
    if (::fsync(target.get()) != 0) return failed(errno);
    // Some file systems report a failed write only at close, so its result counts as part of the
    // copy.
    if (::close(target.release()) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        return error;
    }
    // A rename would replace an existing destination; link fails with EEXIST instead. The
    // temporary name is dropped in both cases, and after a successful link the data lives on under
    // the final name.
    const int linked = ::link(temporary.c_str(), to.c_str()) == 0 ? 0 : errno;
    ::unlink(temporary.c_str());
    if (linked == 0) engine::AtomicFile::SyncParentFolder(to);
    return linked;
}

// Expects gMutex to be held. It returns once the file stands at the destination and throws
// otherwise.
void MoveLocked(const fs::path& from, const fs::path& to) {
    std::error_code error;
    // This check gives an early, clear message. A file that appears after it is still caught by
    // the EEXIST answers below.
    if (fs::exists(to, error)) throw std::runtime_error(std::string(kLogPrefix) + to.string() + " already exists");
    if (to.has_parent_path()) {
        fs::create_directories(to.parent_path(), error);
        if (error) Fail(from, to, error.value());
    }
    // link() never replaces a file that appeared meanwhile; within one file system it is the move.
    if (::link(from.c_str(), to.c_str()) == 0) {
        // The new directory entry is made durable before the old name is removed, so a crash
        // between the two leaves at least one name for the recording.
        engine::AtomicFile::SyncParentFolder(to);
        fs::remove(from, error);
        return;
    }
    int linkError = errno;
    if (linkError == EEXIST) throw std::runtime_error(std::string(kLogPrefix) + to.string() + " already exists");
    // EXDEV is the usual case for a copy: the two paths lie on different file systems, which a
    // hard link cannot span.
    if (linkError != EXDEV && linkError != EPERM && linkError != EOPNOTSUPP) Fail(from, to, linkError);
    if (int copyError = CopyWhole(from, to); copyError != 0) {
        if (copyError == EEXIST) throw std::runtime_error(std::string(kLogPrefix) + to.string() + " already exists");
        Fail(from, to, copyError);
    }
    fs::remove(from, error);
    // The destination is complete at this point, so a source that cannot be removed is logged and
    // the move still counts as done.
    if (error) engine::LogError(fmt::format("{}moved {} to {}, but the original stays: {}", kLogPrefix, from.string(),
                                            to.string(), error.message()));
}

}  // namespace

void PendingRecordingMoves::Move(const fs::path& from, const fs::path& to) {
    std::lock_guard lock(gMutex);
    MoveLocked(from, to);
}

bool PendingRecordingMoves::IsPendingFileName(const std::string& fileName) {
    // Both names count: the recording that was set aside, and the record beside it with the
    // destination suffix added.
    return EndsWith(fileName, keptSuffix) || EndsWith(fileName, std::string(keptSuffix) + destinationSuffix);
}

std::optional<fs::path> PendingRecordingMoves::Keep(const fs::path& finished, const fs::path& destination,
                                                    const std::string& reason) {
    std::lock_guard lock(gMutex);
    std::error_code error;
    // Without a finished file there is nothing to set aside, so no record is written that would
    // point to nothing.
    if (!fs::is_regular_file(finished, error)) {
        engine::LogError(fmt::format("{}the finished recording {} for {} is gone ({})", kLogPrefix, finished.string(),
                                     destination.string(), reason));
        return std::nullopt;
    }
    fs::path kept = finished;
    // A recording that already carries the suffix keeps its name, so a repeated Keep just writes
    // its record anew instead of adding the suffix twice.
    if (!EndsWith(finished.filename().string(), keptSuffix)) {
        kept = finished.parent_path() / (finished.stem().string() + keptSuffix);
        fs::rename(finished, kept, error);
        if (error) {
            engine::LogError(fmt::format("{}the finished recording {} could not be moved to {} ({}) nor set aside ({}); it "
                                         "stays where it is",
                                         kLogPrefix, finished.string(), destination.string(), reason, error.message()));
            return std::nullopt;
        }
    }
    fs::path record = kept;
    record += destinationSuffix;
    try {
        // The record is written after the rename, so it never names a kept file that does not
        // exist yet. If writing fails, the caller still gets the path, but RetryAll goes by
        // records and will not find this recording.
        engine::AtomicFile::WriteAll(record, destination.string());
    } catch (const std::exception& failure) {
        engine::LogError(fmt::format("{}the finished recording could not be moved to {} ({}); it is kept at {}, but its "
                                     "destination could not be noted: {}",
                                     kLogPrefix, destination.string(), reason, kept.string(), failure.what()));
        return kept;
    }
    engine::LogError(fmt::format("{}the finished recording could not be moved to {} ({}); it is kept at {} and moved there "
                                 "at the next upload scan or start",
                                 kLogPrefix, destination.string(), reason, kept.string()));
    return kept;
}

int PendingRecordingMoves::RetryAll(fs::path folder) {
    std::lock_guard lock(gMutex);
    if (folder.empty()) {
        try {
            folder = engine::AppPaths::PersistentDataPath();
        } catch (const std::exception& failure) {
            engine::LogError(std::string(kLogPrefix) + "no folder of kept recordings: " + failure.what());
            return 0;
        }
    }
    std::error_code error;
    // The names are gathered first because the loop below removes and moves files, and a directory
    // iterator does not promise what it shows of changes made during the walk.
    std::vector<fs::path> records;
    const std::string recordSuffix = std::string(keptSuffix) + destinationSuffix;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (EndsWith(it->path().filename().string(), recordSuffix)) records.push_back(it->path());
    }
    // A folder that does not exist simply means nothing was kept. After another error the records
    // found so far are still worked through.
    if (error && error != std::errc::no_such_file_or_directory) {
        engine::LogError(fmt::format("{}cannot list the kept recordings in {}: {}", kLogPrefix, folder.string(), error.message()));
    }
    int moved = 0;
    for (const fs::path& record : records) {
        fs::path kept = record;
        // Dropping the record's last extension gives the name of the recording it belongs to.
        kept.replace_extension();
        std::optional<std::string> destination;
        try {
            destination = engine::AtomicFile::ReadAll(record);
        } catch (const std::exception& failure) {
            engine::LogError(std::string(kLogPrefix) + failure.what());
            continue;
        }
        if (!destination || destination->empty()) continue;
        // The recording is gone, so its record has no further use and is removed without counting
        // as a move.
        if (!fs::exists(kept, error)) {
            fs::remove(record, error);
            continue;
        }
        // True when both names lead to the same file, as after a link whose old name was not
        // removed. MoveLocked would refuse it each time because the destination exists.
        if (fs::equivalent(kept, *destination, error)) {
            // A move that was cut short after placing the file: only the old name is left to go.
            fs::remove(kept, error);
            fs::remove(record, error);
            ++moved;
            continue;
        }
        try {
            // A failure leaves the recording and its record in place for the next call, and the
            // loop goes on to the other records.
            MoveLocked(kept, *destination);
        } catch (const std::exception& failure) {
            engine::LogWarning(fmt::format("{}the kept recording {} still cannot go to {}: {}; it stays for a later try",
                                           kLogPrefix, kept.string(), *destination, failure.what()));
            continue;
        }
        // The record goes last: if the process ends before this, the next call can still tell from
        // it what happened to the recording.
        fs::remove(record, error);
        engine::AtomicFile::SyncParentFolder(record);
        engine::LogInfo(fmt::format("{}moved the kept recording {} to {}", kLogPrefix, kept.string(), *destination));
        ++moved;
    }
    return moved;
}

}  // namespace Fizzmoor::Common
