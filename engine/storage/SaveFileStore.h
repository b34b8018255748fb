#pragma once

#include "engine/storage/StorageException.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// A save file or one of its values that cannot be read. The message names the file, the key when
// there is one, and the parser's reason. `damaged` tells a file whose content is broken from one
// that could not be read or written at all (an I/O or permission error, a full disk), which may
// well be intact.
class SaveFileException : public StorageException {
public:
    explicit SaveFileException(const std::string& message, bool damaged = true)
        : StorageException(message), damaged_(damaged) {}
    bool damaged() const { return damaged_; }

private:
    bool damaged_;
};

// The save-file store of typed keys: one JSON object per file, member name = key, member value =
// the value's JSON form (ints, bools, texts, maps and records through nlohmann's to_json/from_json).
//
// Every call reads the file again; every change rewrites it whole through AtomicFile, so a crash
// mid-write leaves the old or the new file, never a torn one. A missing file reads as empty.
// A file that exists but cannot be parsed raises SaveFileException from every call, writes included,
// so nothing overwrites a damaged file except DeleteFile (the caller decides to wipe it).
// Main thread only.
class SaveFileStore {
public:
    explicit SaveFileStore(std::filesystem::path file);

    // The app's save file: "SaveFile.json" in the persistent data folder.
    static SaveFileStore& Shared();

    // The value under `key`, or `defaultValue` when the file or the key is missing. Raises
    // SaveFileException when the file cannot be read or the value is not a T.
    template <class T>
    T Load(const std::string& key, const T& defaultValue) const {
        std::optional<nlohmann::json> value = LoadJson(key);
        if (!value) return defaultValue;
        try {
            return value->get<T>();
        } catch (const nlohmann::json::exception& error) {
            throw SaveFileException(ValueError(key, error.what()));
        }
    }

    template <class T>
    void Save(const std::string& key, const T& value) {
        nlohmann::json json;
        try {
            json = value;
        } catch (const nlohmann::json::exception& error) {
            throw SaveFileException(ValueError(key, error.what()));
        }
        SaveJson(key, std::move(json));
    }

    std::optional<nlohmann::json> LoadJson(const std::string& key) const;
    void SaveJson(const std::string& key, nlohmann::json value);

    bool KeyExists(const std::string& key) const;
    // In the file's order (sorted by key).
    std::vector<std::string> GetKeys() const;
    // A missing key or file is no error.
    void DeleteKey(const std::string& key);
    // Removes the whole file; a missing file is no error.
    void DeleteFile();
    bool FileExists() const;

    const std::filesystem::path& FilePath() const { return file_; }

private:
    nlohmann::json ReadDocument() const;
    void WriteDocument(const nlohmann::json& document);
    std::string ValueError(const std::string& key, const std::string& reason) const;

    std::filesystem::path file_;
};

}  // namespace engine
