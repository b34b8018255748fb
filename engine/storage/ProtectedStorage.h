#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Secrets (one text per name) in one JSON file readable and writable by the owner alone (mode 0600),
// replaced atomically on every change. Secrets never reach the log, the preference store or an
// exception message. Thread-safe.
//
// A file that cannot be parsed raises StorageException (naming the file, never its content) from
// every call; DeleteAll removes it.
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

private:
    std::filesystem::path file_;
    mutable std::mutex mutex_;
};

}  // namespace engine
