#include "engine/storage/ProtectedStorage.h"

#include "engine/base/Log.h"
#include "engine/storage/AppPaths.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/StorageException.h"

#include <nlohmann/json.hpp>

#include <system_error>

namespace engine {
namespace {

constexpr mode_t kOwnerOnly = 0600;

nlohmann::json ReadSecrets(const std::filesystem::path& file) {
    if (file.empty()) throw StorageException("ProtectedStorage: no persistent data folder");
    std::optional<std::string> text = AtomicFile::ReadAll(file);
    if (!text) return nlohmann::json::object();
    nlohmann::json document = nlohmann::json::parse(*text, nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        throw StorageException("ProtectedStorage: '" + file.string() + "' cannot be read: it is not a JSON object");
    }
    return document;
}

void WriteSecrets(const std::filesystem::path& file, const nlohmann::json& document) {
    std::string text;
    try {
        text = document.dump();
    } catch (const nlohmann::json::exception&) {
        // The error text would quote the offending bytes, so it is not passed on.
        throw StorageException("ProtectedStorage: a secret is not valid UTF-8 text");
    }
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    AtomicFile::WriteAll(file, text, kOwnerOnly);
}

}  // namespace

ProtectedStorage::ProtectedStorage(std::filesystem::path file) : file_(std::move(file)) {}

ProtectedStorage& ProtectedStorage::Shared() {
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

void ProtectedStorage::Put(std::string_view name, std::string_view secret) {
    std::lock_guard lock(mutex_);
    nlohmann::json document = ReadSecrets(file_);
    document[std::string(name)] = std::string(secret);
    WriteSecrets(file_, document);
}

std::optional<std::string> ProtectedStorage::Get(std::string_view name) const {
    std::lock_guard lock(mutex_);
    nlohmann::json document = ReadSecrets(file_);
    auto found = document.find(std::string(name));
    if (found == document.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

void ProtectedStorage::Delete(std::string_view name) {
    std::lock_guard lock(mutex_);
    nlohmann::json document = ReadSecrets(file_);
    if (document.erase(std::string(name)) == 0) return;
    WriteSecrets(file_, document);
}

void ProtectedStorage::DeleteAll() {
    std::lock_guard lock(mutex_);
    if (file_.empty()) return;
    std::error_code error;
    std::filesystem::remove(file_, error);
    if (error) throw StorageException("ProtectedStorage: '" + file_.string() + "' cannot be deleted: " + error.message());
}

}  // namespace engine
