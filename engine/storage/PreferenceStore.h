#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// The engine's key-value preference store: per key one 32-bit integer, 32-bit float or text.
//
// Backed by one SQLite file in WAL mode with full sync: every setter is committed and on disk when
// it returns, so values survive a crash or kill of the process right after. Thread-safe: any thread
// may call any member; calls are serialised.
//
// Reading a missing key, or a key that holds another type, gives the caller's default.
// A store file that SQLite reports as damaged (not a database, corrupt) is renamed aside to
// "<file>.corrupt-<time>" with a logged error and a fresh store is made in its place. A file that
// cannot be opened for any other reason (a full disk, an I/O or permission error, another process
// holding it) is left exactly as it is for the next start: this run keeps its preferences in
// memory, starting from what can be read of the file (logged once). Getters never throw: a failed
// read is logged and gives the default. Setters and deletions throw StorageException when the
// change could not be made durable.
class PreferenceStore {
public:
    explicit PreferenceStore(std::filesystem::path file);
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // The app's store: "preferences.sqlite" in the persistent data folder, opened on first use.
    static PreferenceStore& Shared();

    int32_t GetInt(std::string_view key, int32_t defaultValue = 0);
    float GetFloat(std::string_view key, float defaultValue = 0.0f);
    std::string GetString(std::string_view key, std::string_view defaultValue = {});

    void SetInt(std::string_view key, int32_t value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key);
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes are durable at once; kept for callers that ask for an explicit flush.
    void Save() {}

    const std::filesystem::path& FilePath() const { return file_; }
    // False when the store fell back to memory because no file could be made.
    bool IsPersistent() const;

private:
    enum class Kind : int { Int = 0, Float = 1, Text = 2 };
    struct Row;

    void Open();
    bool TryOpen(const std::string& target, std::string& error, int& code);
    bool Prepare(std::string& error);
    int CopyFileIntoMemory();
    static bool IsDiskFull(int code, int systemError);
    void Close();
    void SetAsideAndReopen(const std::string& reason);
    bool Read(std::string_view key, Row& row);
    void Write(std::string_view key, Kind kind, const void* value, size_t size, double number);
    void Execute(sqlite3_stmt* statement, const char* what);
    static bool IsDamage(int code);

    std::filesystem::path file_;
    mutable std::mutex mutex_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
    bool persistent_ = false;
    int systemError_ = 0;
};

}  // namespace engine
