/*
 * Stores typed values as members of one JSON object on disk. Nothing but the path is held between
 * calls: lookups go through ReadDocument, and changes read the document, edit it and pass it to
 * WriteDocument. A read that throws therefore ends a change before anything is written. Failures
 * leave as SaveFileException, whose damaged flag is false for a missing folder or a failed file
 * access.
 */
#include "engine/storage/SaveFileStore.h"

#include "engine/base/Log.h"
#include "engine/storage/AppPaths.h"
#include "engine/storage/AtomicFile.h"

#include <system_error>

namespace engine {

SaveFileStore::SaveFileStore(std::filesystem::path file) : file_(std::move(file)) {}

SaveFileStore& SaveFileStore::Shared() {
    // Unlike preferences there is no in-memory fallback: callers see the folder error when they
    // touch the file, because the save file must not silently stop persisting.
    static SaveFileStore store([] {
        // The empty path marks the failure: ReadDocument throws on it, DeleteFile returns quietly
        // and FileExists gives false.
        try {
            return AppPaths::PersistentDataPath() / "SaveFile.json";
        } catch (const std::exception& error) {
            LogError(std::string("SaveFileStore: ") + error.what());
            return std::filesystem::path();
        }
    }());
    return store;
}

std::string SaveFileStore::ValueError(const std::string& key, const std::string& reason) const {
    return "Save file '" + file_.string() + "': the value of key '" + key + "' cannot be read or written: " + reason;
}

nlohmann::json SaveFileStore::ReadDocument() const {
    if (file_.empty()) throw SaveFileException("Save file: no persistent data folder", false);
    std::optional<std::string> text;
    try {
        text = AtomicFile::ReadAll(file_);
    } catch (const StorageException& error) {
        throw SaveFileException("Save file '" + file_.string() + "' cannot be read: " + error.what(), false);
    }
    if (!text) return nlohmann::json::object();
    nlohmann::json document = nlohmann::json::parse(*text, nullptr, false);
    // A file of zero bytes also lands here, since empty text is not valid JSON; only an absent
    // file counts as empty.
    if (document.is_discarded()) {
        throw SaveFileException("Save file '" + file_.string() + "' cannot be read: it is not valid JSON");
    }
    // Text such as [1] parses, but lookups by key need an object.
    if (!document.is_object()) {
        throw SaveFileException("Save file '" + file_.string() + "' cannot be read: its top level is not an object");
    }
    return document;
}

void SaveFileStore::WriteDocument(const nlohmann::json& document) {
    std::string text;
    try {
        // The whole text is built before the file is touched, so a string with invalid UTF-8
        // throws while the old file is still intact.
        text = document.dump();
    } catch (const nlohmann::json::exception& error) {
        throw SaveFileException("Save file '" + file_.string() + "' cannot be written: " + error.what());
    }
    std::error_code ignored;
    std::filesystem::create_directories(file_.parent_path(), ignored);
    try {
        AtomicFile::WriteAll(file_, text);
    } catch (const StorageException& error) {
        throw SaveFileException("Save file '" + file_.string() + "' cannot be written: " + error.what(), false);
    }
}

std::optional<nlohmann::json> SaveFileStore::LoadJson(const std::string& key) const {
    nlohmann::json document = ReadDocument();
    auto found = document.find(key);
    // Only an absent key gives none. A key that holds JSON null returns that null, and Load then
    // tries to convert it.
    if (found == document.end()) return std::nullopt;
    return *found;
}

void SaveFileStore::SaveJson(const std::string& key, nlohmann::json value) {
    nlohmann::json document = ReadDocument();
    document[key] = std::move(value);
    WriteDocument(document);
}

bool SaveFileStore::KeyExists(const std::string& key) const { return ReadDocument().contains(key); }

std::vector<std::string> SaveFileStore::GetKeys() const {
    std::vector<std::string> keys;
    const nlohmann::json document = ReadDocument();
    for (const auto& item : document.items()) keys.push_back(item.key());
    return keys;
}

void SaveFileStore::DeleteKey(const std::string& key) {
    nlohmann::json document = ReadDocument();
    // Nothing was erased, so the rewrite is skipped and a missing file is not created.
    if (document.erase(key) == 0) return;
    WriteDocument(document);
}

// Does not parse the file first, so it also works on a damaged one.
void SaveFileStore::DeleteFile() {
    if (file_.empty()) return;
    std::error_code error;
    std::filesystem::remove(file_, error);
    if (error) throw SaveFileException("Save file '" + file_.string() + "' cannot be deleted: " + error.message());
    AtomicFile::SyncParentFolder(file_);
}

bool SaveFileStore::FileExists() const {
    std::error_code error;
    // The error_code form reports a failed check as false instead of throwing. The content is not
    // looked at, so a damaged file still exists.
    return !file_.empty() && std::filesystem::exists(file_, error);
}

}  // namespace engine
