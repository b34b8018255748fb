#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Secrets (one text per name), kept by the platform for this app alone. Thread-safe.
//
// Where the desktop's Secret Service answers (SecretService), the secrets live there, keyed by
// this store's file path; secrets found in the file (an earlier run without the service) move
// into it at the first use and the file goes. Where none answers (headless machines, CI), they
// live in one JSON file readable and writable by the owner alone (mode 0600), replaced atomically
// on every change; a service that stops answering mid-run hands over to the file the same way.
// The first use says once in the log which store holds the secrets.
//
// A file that cannot be parsed (not JSON, not an object) is set aside as "<file>.corrupt-<time>"
// (logged once, naming the file, never its content) and an empty one takes its place. Secrets
// never reach the log, the preference store or an exception message. Failures to read or write
// raise StorageException.
class ProtectedStorage {
public:
    explicit ProtectedStorage(std::filesystem::path file);

    // "protected.json" in the persistent data folder.
    static ProtectedStorage& Shared();

    void Put(std::string_view name, std::string_view secret);
    // None when the name has no secret.
    std::optional<std::string> Get(std::string_view name) const;
    // A missing name is no error.
    void Delete(std::string_view name);
    void DeleteAll();

    const std::filesystem::path& FilePath() const { return file_; }
    // Whether the secrets are in the Secret Service (decided at the first use).
    bool UsesSecretService() const;

private:
    enum class Holder { Undecided, SecretService, File };

    void Decide() const;
    void HandOverToFile(const std::string& reason) const;

    std::filesystem::path file_;
    mutable std::mutex mutex_;
    mutable Holder holder_ = Holder::Undecided;
};

}  // namespace engine
