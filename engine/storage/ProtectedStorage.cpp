/*
 * Keeps named secrets either in the desktop's Secret Service or in one JSON file, and settles
 * which at the first use. The public operations take the mutex and call Decide before they look at
 * holder_, which the private helpers expect to be already guarded. Put, Get and Delete try the
 * service first; when it raises StorageException, holder_ switches to the file and the same call
 * carries on there. Changes to the file read the whole object, edit it and write it back whole. An
 * empty path stands for a missing data folder.
 */
#include "engine/storage/ProtectedStorage.h"

#include "engine/base/Log.h"
#include "engine/storage/AppPaths.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/SecretService.h"
#include "engine/storage/StorageException.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <ctime>
#include <system_error>

namespace engine {
namespace {

constexpr mode_t kOwnerOnly = 0600;
constexpr const char* kProtectedPrefix = "ProtectedStorage: ";

// UTC keeps the name independent of the machine's time zone. The text takes 24 characters (9 for
// ".corrupt-", 8 for the date, a dash, 6 for the time), so it fits the 32-byte buffer with its
// terminator.
std::string CorruptSuffix() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm parts{};
    ::gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, ".corrupt-%Y%m%d-%H%M%S", &parts);
    return text;
}

// The file's secrets; a damaged file is set aside (logged) and reads as empty.
nlohmann::json ReadSecrets(const std::filesystem::path& file) {
    if (file.empty()) throw StorageException("ProtectedStorage: no persistent data folder");
    std::optional<std::string> text = AtomicFile::ReadAll(file);
    if (!text) return nlohmann::json::object();
    // With exceptions turned off, bad input comes back as a discarded value. Valid JSON that is
    // not an object, such as a bare array, is treated as damaged too.
    nlohmann::json document = nlohmann::json::parse(*text, nullptr, false);
    if (!document.is_discarded() && document.is_object()) return document;

    std::filesystem::path aside = file;
    aside += CorruptSuffix();
    // Two files set aside within the same second would get the same name, and a rename replaces an
    // existing target. The second one therefore gets "-1", the next "-2", and so on.
    for (int n = 1; std::filesystem::exists(aside) && n < 1000; ++n) {
        aside = file;
        aside += CorruptSuffix() + "-" + std::to_string(n);
    }
    std::error_code error;
    std::filesystem::rename(file, aside, error);
    // Raising here leaves the damaged file in its place and stops the caller before it writes a
    // new document over it.
    if (error) {
        throw StorageException(std::string(kProtectedPrefix) + "'" + file.string() +
                               "' cannot be read (it is not a JSON object) and cannot be set aside: " + error.message());
    }
    AtomicFile::SyncParentFolder(file);
    LogError(std::string(kProtectedPrefix) + "'" + file.string() + "' cannot be read (it is not a JSON object); set aside as '" +
             aside.string() + "' and started empty");
    return nlohmann::json::object();
}

void WriteSecrets(const std::filesystem::path& file, const nlohmann::json& document) {
    std::string text;
    try {
        // Serialising comes before any file access, so a secret that fails here leaves the stored
        // file as it was.
        text = document.dump();
    } catch (const nlohmann::json::exception&) {
        // The error text would quote the offending bytes, so it is not passed on.
        throw StorageException("ProtectedStorage: a secret is not valid UTF-8 text");
    }
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    AtomicFile::WriteAll(file, text, kOwnerOnly);
}

// The service keeps UTF-8 text without NUL characters.
bool IsStorableText(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) return false;
    // The dump is made only for its check: it throws on invalid UTF-8, for example a lone 0xFF
    // byte. NUL is valid UTF-8 and would pass, hence the separate search above.
    try {
        (void)nlohmann::json(std::string(text)).dump();
        return true;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

}  // namespace

ProtectedStorage::ProtectedStorage(std::filesystem::path file) : file_(std::move(file)) {}

ProtectedStorage& ProtectedStorage::Shared() {
    // A failed folder lookup ends in an empty path, not in an exception, so the store is still
    // constructed. The error then surfaces from ReadSecrets when a secret is used.
    static ProtectedStorage storage([] {
        try {
            return AppPaths::PersistentDataPath() / "protected.json";
        } catch (const std::exception& error) {
            LogError(std::string("ProtectedStorage: ") + error.what());
            return std::filesystem::path();
        }
    }());
    return storage;
}

bool ProtectedStorage::UsesSecretService() const {
    std::lock_guard lock(mutex_);
    Decide();
    return holder_ == Holder::SecretService;
}

// Called with the mutex held.
void ProtectedStorage::Decide() const {
    // The choice is made once; after that only HandOverToFile changes it, from the service to the
    // file.
    if (holder_ != Holder::Undecided) return;
    std::string whyNot;
    // The empty path is tested first, so the service is not asked in that case and whyNot stays
    // unset; the log line supplies its own reason.
    if (file_.empty() || !SecretService::Answers(whyNot)) {
        holder_ = Holder::File;
        LogInfo(std::string(kProtectedPrefix) + "no Secret Service answers (" + (file_.empty() ? "no data folder" : whyNot) +
                "); secrets are kept in '" + file_.string() + "', readable by this user alone");
        return;
    }
    holder_ = Holder::SecretService;
    // Secrets of an earlier run without the service move into it; the file goes once all moved.
    int moved = 0;
    try {
        // A missing file reads as an empty object, so the usual start moves nothing. The document
        // is a named local because items() refers to it throughout the loop.
        const nlohmann::json document = ReadSecrets(file_);
        for (const auto& [name, secret] : document.items()) {
            if (!secret.is_string()) continue;
            SecretService::Put(file_.string(), name, secret.get<std::string>());
            ++moved;
        }
        std::error_code error;
        // Removal waits until the loop has finished, so a service that fails halfway leaves the
        // file complete for the hand-over. With no file, remove returns false without an error and
        // no sync is needed.
        if (std::filesystem::remove(file_, error)) AtomicFile::SyncParentFolder(file_);
        if (error) throw StorageException(std::string(kProtectedPrefix) + "cannot remove '" + file_.string() + "': " + error.message());
    } catch (const std::exception& error) {
        HandOverToFile(error.what());
        return;
    }
    LogInfo(std::string(kProtectedPrefix) + "secrets of '" + file_.string() + "' are kept in the desktop's Secret Service" +
            (moved > 0 ? " (" + std::to_string(moved) + " moved there from the file)" : std::string()));
}

// Called with the mutex held, after the service failed: the file serves from now on, and the next
// start moves what it holds into the service again.
void ProtectedStorage::HandOverToFile(const std::string& reason) const {
    holder_ = Holder::File;
    LogError(std::string(kProtectedPrefix) + "the Secret Service failed (" + reason + "); secrets are kept in '" + file_.string() +
             "', readable by this user alone, from now on");
}

void ProtectedStorage::Put(std::string_view name, std::string_view secret) {
    std::lock_guard lock(mutex_);
    Decide();
    if (holder_ == Holder::SecretService) {
        // Checked outside the try block: unsuitable text is the caller's error and must not make
        // the store give up a working service.
        if (!IsStorableText(secret)) throw StorageException("ProtectedStorage: a secret is not UTF-8 text without NUL");
        try {
            SecretService::Put(file_.string(), name, secret);
            return;
        } catch (const StorageException& error) {
            HandOverToFile(error.what());
        }
    }
    // Reached when the file is the holder, or when the service has just failed and handed over
    // within this call.
    nlohmann::json document = ReadSecrets(file_);
    document[std::string(name)] = std::string(secret);
    WriteSecrets(file_, document);
}

std::optional<std::string> ProtectedStorage::Get(std::string_view name) const {
    std::lock_guard lock(mutex_);
    Decide();
    if (holder_ == Holder::SecretService) {
        try {
            return SecretService::Get(file_.string(), name);
        } catch (const StorageException& error) {
            HandOverToFile(error.what());
        }
    }
    nlohmann::json document = ReadSecrets(file_);
    auto found = document.find(std::string(name));
    // A member that is not text counts as having no secret; get<std::string>() would throw on it.
    if (found == document.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

void ProtectedStorage::Delete(std::string_view name) {
    std::lock_guard lock(mutex_);
    Decide();
    if (holder_ == Holder::SecretService) {
        try {
            SecretService::Delete(file_.string(), name);
            return;
        } catch (const StorageException& error) {
            HandOverToFile(error.what());
        }
    }
    nlohmann::json document = ReadSecrets(file_);
    // An unknown name ends here, so the file is neither rewritten nor created for nothing.
    if (document.erase(std::string(name)) == 0) return;
    WriteSecrets(file_, document);
}

void ProtectedStorage::DeleteAll() {
    std::lock_guard lock(mutex_);
    if (file_.empty()) return;
    Decide();
    // Unlike in Delete, a service failure is not caught: it reaches the caller, and the file is
    // not removed.
    if (holder_ == Holder::SecretService) SecretService::Delete(file_.string(), std::nullopt);
    std::error_code error;
    // Runs for both holders, and a missing file sets no error.
    std::filesystem::remove(file_, error);
    if (error) throw StorageException("ProtectedStorage: '" + file_.string() + "' cannot be deleted: " + error.message());
}

}  // namespace engine
