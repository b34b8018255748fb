/*
 * Typed key-value preferences are kept in one SQLite table, with a fallback to a database in
 * memory when the file cannot be used. The public calls take the mutex, and the private helpers
 * rely on it being held. Opening decides between three outcomes: the file itself, a fresh file
 * after a damaged one was moved aside, or memory, filled from the file where that can be read.
 * Reads and writes that meet damage later go through the same set-aside step and try once more. A
 * failed read is logged and gives the default, while a failed write or delete throws.
 */
#include "engine/storage/PreferenceStore.h"

#include "engine/base/Log.h"
#include "engine/storage/AppPaths.h"
#include "engine/storage/StorageException.h"

#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <system_error>

namespace engine {
namespace {

constexpr const char* kLogPrefix = "PreferenceStore: ";
constexpr const char* kInMemory = ":memory:";
// How long SQLite waits for another connection's lock before it reports busy.
constexpr int kBusyTimeoutMs = 5000;

// The time is in UTC. The text is 24 characters plus the terminator, so it fits the buffer.
std::string AsideSuffix() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm parts{};
    ::gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, ".corrupt-%Y%m%d-%H%M%S", &parts);
    return text;
}

}  // namespace

// One stored value in each form SQLite can give it. Kind says which of them was really stored; the
// others are conversions.
struct PreferenceStore::Row {
    Kind kind = Kind::Int;
    int64_t integer = 0;
    double real = 0.0;
    std::string text;
};

PreferenceStore::PreferenceStore(std::filesystem::path file) : file_(std::move(file)) {
    std::lock_guard lock(mutex_);
    Open();
}

PreferenceStore::~PreferenceStore() {
    std::lock_guard lock(mutex_);
    Close();
}

PreferenceStore& PreferenceStore::Shared() {
    // A local static is initialised once even when several threads call at the same time. The
    // lambda turns a missing data folder into an empty path, which makes Open skip the file and go
    // straight to memory.
    static PreferenceStore store([] {
        try {
            return AppPaths::PersistentDataPath() / "preferences.sqlite";
        } catch (const std::exception& error) {
            LogError(std::string(kLogPrefix) + error.what() + "; preferences are kept in memory for this run");
            return std::filesystem::path();
        }
    }());
    return store;
}

bool PreferenceStore::IsPersistent() const {
    std::lock_guard lock(mutex_);
    return persistent_;
}

bool PreferenceStore::IsDamage(int code) {
    // The low byte holds the primary result code, the higher bits the detail. An extended code
    // such as 267 is 11 + 256, and masking gives 11, SQLITE_CORRUPT.
    code &= 0xff;
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

// SQLite may report a full disk or an exceeded quota as a general I/O error, so the system's own
// error number is looked at too.
bool PreferenceStore::IsDiskFull(int code, int systemError) {
    return (code & 0xff) == SQLITE_FULL || systemError == ENOSPC || systemError == EDQUOT;
}

// Opens the target, checks it and prepares the statements. On success db_ and all four statements
// are ready; on failure everything is closed again, and error, code and systemError_ tell why.
bool PreferenceStore::TryOpen(const std::string& target, std::string& error, int& code) {
    systemError_ = 0;
    code = sqlite3_open_v2(target.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                           nullptr);
    // SQLite usually hands back a handle even when opening fails. It holds the message and the
    // system error, so both are read before Close drops it.
    auto failed = [&](const char* step) {
        error = std::string(step) + ": " + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code));
        if (db_) systemError_ = sqlite3_system_errno(db_);
        Close();
        return false;
    };
    if (code != SQLITE_OK) return failed("open");
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);

    // WAL with full sync: a commit is on disk (in the log) when the statement returns.
    code = sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) return failed("journal mode");

    std::string check;
    // The callback runs once for each result row and joins the rows with "; ". A sound database
    // gives the single row "ok".
    code = sqlite3_exec(
        db_, "PRAGMA quick_check;",
        [](void* out, int, char** values, char**) {
            auto& text = *static_cast<std::string*>(out);
            if (!text.empty()) text += "; ";
            text += values[0] ? values[0] : "";
            return 0;
        },
        &check, nullptr);
    if (code != SQLITE_OK) return failed("integrity check");
    // Problems found by the check arrive as rows of a successful statement, so the code is set by
    // hand for Open to recognise damage.
    if (check != "ok") {
        code = SQLITE_CORRUPT;
        error = "integrity check: " + check;
        Close();
        return false;
    }

    if (!Prepare(error)) {
        // Read before Close, which clears the handle that knows the code.
        code = sqlite3_errcode(db_);
        if (db_) systemError_ = sqlite3_system_errno(db_);
        Close();
        return false;
    }
    return true;
}

// Also run after a copy into memory, so it first drops statements left from before. Finalizing a
// null statement does nothing, which makes the first run work as well.
bool PreferenceStore::Prepare(std::string& error) {
    for (sqlite3_stmt** statement : {&select_, &upsert_, &delete_, &deleteAll_}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    // The value column has no declared type, so SQLite keeps integers, reals and text as they were
    // bound, without converting them.
    int code = sqlite3_exec(db_,
                            "CREATE TABLE IF NOT EXISTS preferences ("
                            "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)",
                            nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) {
        error = std::string("create table: ") + sqlite3_errmsg(db_);
        return false;
    }

    struct Statement {
        sqlite3_stmt** slot;
        const char* sql;
    };
    const Statement statements[] = {
        {&select_, "SELECT kind, value FROM preferences WHERE key = ?1"},
        {&upsert_, "INSERT INTO preferences (key, kind, value) VALUES (?1, ?2, ?3) "
                   "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value"},
        {&delete_, "DELETE FROM preferences WHERE key = ?1"},
        {&deleteAll_, "DELETE FROM preferences"},
    };
    // If one statement fails, those prepared before it stay in their slots until the next Prepare
    // or Close finalizes them.
    for (const auto& statement : statements) {
        code = sqlite3_prepare_v2(db_, statement.sql, -1, statement.slot, nullptr);
        if (code != SQLITE_OK) {
            error = std::string("prepare: ") + sqlite3_errmsg(db_);
            return false;
        }
    }
    return true;
}

// May be called repeatedly and on a half-opened store. Null statements afterwards are the sign of
// a closed store that Read, Write and the deletes test for.
void PreferenceStore::Close() {
    for (sqlite3_stmt** statement : {&select_, &upsert_, &delete_, &deleteAll_}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

// Starts from a closed store. persistent_ becomes true only when the real file is open, and it
// later decides whether damage may move that file aside.
void PreferenceStore::Open() {
    persistent_ = false;
    std::string error;
    int code = SQLITE_OK;
    if (!file_.empty()) {
        std::error_code ignored;
        // An error here is ignored because the open that follows fails and reports it.
        std::filesystem::create_directories(file_.parent_path(), ignored);
        if (TryOpen(file_.string(), error, code)) {
            persistent_ = true;
            return;
        }
        std::error_code typeError;
        // A missing file or an unknown type is not taken as proof that something else sits there.
        const auto type = std::filesystem::status(file_, typeError).type();
        // Something other than a file in its place counts as damage too.
        const bool notAFile = type != std::filesystem::file_type::regular && type != std::filesystem::file_type::not_found &&
                              type != std::filesystem::file_type::none;
        if (IsDamage(code) || notAFile) {
            SetAsideAndReopen(error);
            // A null handle means the file could not be moved or nothing could be opened; the
            // attempt in memory below then takes over.
            if (db_) return;
        } else {
            // In use, a full disk, an I/O or permission error: the file is not damaged, so it
            // stays as it is for the next start, and this run works on a copy in memory.
            const int primary = code & 0xff;
            // Worked out before the next TryOpen, which resets systemError_ and may overwrite code
            // and error. The reason is copied below for the same purpose.
            std::string why = primary == SQLITE_BUSY || primary == SQLITE_LOCKED ? "it is in use"
                              : IsDiskFull(code, systemError_)                  ? "the disk is full"
                                                                                : "it cannot be opened";
            const std::string reason = error;
            if (!TryOpen(kInMemory, error, code)) {
                LogError(std::string(kLogPrefix) + "cannot open an in-memory store: " + error);
                return;
            }
            // Zero is a readable file without values; a negative result means that no copy was
            // made.
            const int copied = CopyFileIntoMemory();
            LogError(std::string(kLogPrefix) + "'" + file_.string() + "' is left as it is: " + why + " (" + reason +
                     "); preferences are kept in memory for this run" +
                     (copied >= 0 ? ", starting from the " + std::to_string(copied) + " value(s) read from the file"
                                  : ", starting empty (the file cannot be read either)"));
            return;
        }
    }
    if (!TryOpen(kInMemory, error, code)) {
        // Only an allocation failure gets here; every call then logs and gives defaults.
        LogError(std::string(kLogPrefix) + "cannot open an in-memory store: " + error);
    }
}

// Called with the mutex held and the in-memory store open. Reads the file without writing to it
// (not even its journal), first as a reader of the live database, then as a frozen one.
int PreferenceStore::CopyFileIntoMemory() {
    // The read-only and immutable modes are given as URI parameters, so the path has to be written
    // as a URI.
    std::string uri = "file:";
    for (unsigned char c : file_.string()) {
        // These characters would end or alter the path part: "a?b" becomes "a%3Fb". The byte is
        // unsigned, so UTF-8 bytes above 0x7f do not count as below 0x20 and pass unchanged.
        if (c == '%' || c == '?' || c == '#' || c < 0x20) {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        } else {
            uri += static_cast<char>(c);
        }
    }
    // The first mode respects locks and sees commits still in the log. The second tells SQLite
    // that the file cannot change, so it takes no locks and can work where the first is refused.
    for (const char* mode : {"?mode=ro", "?immutable=1"}) {
        sqlite3* source = nullptr;
        int code = sqlite3_open_v2((uri + mode).c_str(), &source, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        if (code == SQLITE_OK) {
            sqlite3_backup* backup = sqlite3_backup_init(db_, "main", source, "main");
            if (backup) {
                // -1 copies all pages in one step, and SQLITE_DONE is then the one result that
                // means a complete copy.
                code = sqlite3_backup_step(backup, -1);
                sqlite3_backup_finish(backup);
            } else {
                code = sqlite3_errcode(db_);
            }
        }
        // The handle is closed after a failed open too, since SQLite may have allocated it; null
        // is accepted.
        sqlite3_close_v2(source);
        if (code != SQLITE_DONE) continue;
        // The copy replaced the in-memory schema: prepare the statements on it again.
        std::string error;
        if (!Prepare(error)) {
            LogError(std::string(kLogPrefix) + "the copy of '" + file_.string() + "' is unusable: " + error);
            sqlite3_exec(db_, "DELETE FROM preferences", nullptr, nullptr, nullptr);
            return -1;
        }
        sqlite3_stmt* count = nullptr;
        // The number serves the log message, so a failed count leaves it at 0 and the copy still
        // stands.
        int rows = 0;
        if (sqlite3_prepare_v2(db_, "SELECT count(*) FROM preferences", -1, &count, nullptr) == SQLITE_OK &&
            sqlite3_step(count) == SQLITE_ROW) {
            rows = sqlite3_column_int(count, 0);
        }
        sqlite3_finalize(count);
        return rows;
    }
    return -1;
}

// Called with the mutex held and the database closed or failing.
void PreferenceStore::SetAsideAndReopen(const std::string& reason) {
    // The database must be closed before its files are renamed, or SQLite would go on using them
    // under the new name.
    Close();
    persistent_ = false;
    std::filesystem::path aside = file_;
    aside += AsideSuffix();
    // The stamp is exact to the second, so a second incident within it gets "-1", then "-2", up to
    // "-999".
    for (int n = 1; std::filesystem::exists(aside) && n < 1000; ++n) {
        aside = file_;
        aside += AsideSuffix() + "-" + std::to_string(n);
    }
    std::error_code renameError;
    std::filesystem::rename(file_, aside, renameError);
    // The log can hold commits not yet in the main file, so it travels with the damaged database.
    // Left behind, it would sit beside the fresh store under the name SQLite looks for.
    for (const char* side : {"-wal", "-shm"}) {
        std::filesystem::path from = file_;
        from += side;
        std::filesystem::path to = aside;
        to += side;
        std::error_code ignored;
        if (std::filesystem::exists(from, ignored)) std::filesystem::rename(from, to, ignored);
    }
    std::error_code existsError;
    // A failed rename matters only while the file is still there; if it has vanished, the way is
    // free for a fresh store.
    if (renameError && std::filesystem::exists(file_, existsError)) {
        LogError(std::string(kLogPrefix) + "'" + file_.string() + "' cannot be read (" + reason +
                 ") and cannot be moved aside (" + renameError.message() +
                 "); preferences are kept in memory for this run");
        return;
    }
    LogError(std::string(kLogPrefix) + "'" + file_.string() + "' cannot be read (" + reason + "); moved aside to '" +
             aside.string() + "' and started a fresh store");
    std::string error;
    int code = SQLITE_OK;
    if (TryOpen(file_.string(), error, code)) {
        persistent_ = true;
        return;
    }
    LogError(std::string(kLogPrefix) + "cannot create a fresh store at '" + file_.string() + "' (" + error +
             "); preferences are kept in memory for this run");
    // The result is not needed: if this fails too, db_ and the statements stay null, and callers
    // check for that.
    TryOpen(kInMemory, error, code);
}

// Returns false both for an absent key and for a failed read. The second attempt exists for damage
// alone: it asks the store that replaced the broken one, where the key is normally absent.
bool PreferenceStore::Read(std::string_view key, Row& row) {
    for (int attempt = 0; attempt < 2 && select_; ++attempt) {
        sqlite3_reset(select_);
        sqlite3_bind_text(select_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        int code = sqlite3_step(select_);
        if (code == SQLITE_ROW) {
            row.kind = static_cast<Kind>(sqlite3_column_int(select_, 0));
            row.integer = sqlite3_column_int64(select_, 1);
            row.real = sqlite3_column_double(select_, 1);
            // The text is fetched before its byte count, so that the count belongs to the
            // converted UTF-8 form. Both are copied before the reset, which invalidates the
            // pointer. The count keeps text with embedded zero bytes whole.
            const unsigned char* text = sqlite3_column_text(select_, 1);
            row.text.assign(text ? reinterpret_cast<const char*>(text) : "",
                            static_cast<size_t>(sqlite3_column_bytes(select_, 1)));
            sqlite3_reset(select_);
            return true;
        }
        // Taken before the reset, while it still describes this step.
        std::string message = sqlite3_errmsg(db_);
        sqlite3_reset(select_);
        if (code == SQLITE_DONE) return false;
        // A store in memory has no file to move aside, so its damage is just logged.
        if (IsDamage(code) && persistent_) {
            SetAsideAndReopen(message);
            continue;
        }
        LogError(std::string(kLogPrefix) + "cannot read '" + std::string(key) + "': " + message);
        return false;
    }
    return false;
}

// For statements that return no rows, so SQLITE_DONE is the one success. The statement is reset
// before throwing and can be used again after a failure.
void PreferenceStore::Execute(sqlite3_stmt* statement, const char* what) {
    int code = sqlite3_step(statement);
    std::string message = code == SQLITE_DONE ? std::string() : sqlite3_errmsg(db_);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (code == SQLITE_DONE) return;
    throw StorageException(std::string(kLogPrefix) + what + ": " + message);
}

// Text uses value and size, the numeric kinds use number. An int32 survives the trip through
// double exactly, since a double holds integers up to 2^53.
void PreferenceStore::Write(std::string_view key, Kind kind, const void* value, size_t size, double number) {
    // Looks at upsert_ afresh on each run, because reopening the store finalizes the old statement
    // and prepares another.
    auto run = [&] {
        if (!upsert_) throw StorageException(std::string(kLogPrefix) + "no store is open");
        sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(upsert_, 2, static_cast<int>(kind));
        switch (kind) {
            case Kind::Int: sqlite3_bind_int64(upsert_, 3, static_cast<int64_t>(number)); break;
            case Kind::Float: sqlite3_bind_double(upsert_, 3, number); break;
            case Kind::Text:
                sqlite3_bind_text(upsert_, 3, static_cast<const char*>(value), static_cast<int>(size),
                                  SQLITE_TRANSIENT);
                break;
        }
        int code = sqlite3_step(upsert_);
        std::string message = code == SQLITE_DONE ? std::string() : sqlite3_errmsg(db_);
        sqlite3_reset(upsert_);
        sqlite3_clear_bindings(upsert_);
        return std::pair(code, message);
    };
    auto [code, message] = run();
    // One retry, on the store that took the damaged one's place. The new value is saved there, but
    // the older values went aside with the old file.
    if (code != SQLITE_DONE && IsDamage(code) && persistent_) {
        SetAsideAndReopen(message);
        std::tie(code, message) = run();
    }
    if (code != SQLITE_DONE) {
        throw StorageException(std::string(kLogPrefix) + "cannot write '" + std::string(key) + "': " + message);
    }
}

int32_t PreferenceStore::GetInt(std::string_view key, int32_t defaultValue) {
    std::lock_guard lock(mutex_);
    Row row;
    // A key stored as another kind counts as absent: a float is not rounded to an int.
    if (!Read(key, row) || row.kind != Kind::Int) return defaultValue;
    return static_cast<int32_t>(row.integer);
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) {
    std::lock_guard lock(mutex_);
    Row row;
    if (!Read(key, row) || row.kind != Kind::Float) return defaultValue;
    return static_cast<float>(row.real);
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) {
    std::lock_guard lock(mutex_);
    Row row;
    if (!Read(key, row) || row.kind != Kind::Text) return std::string(defaultValue);
    return row.text;
}

void PreferenceStore::SetInt(std::string_view key, int32_t value) {
    std::lock_guard lock(mutex_);
    Write(key, Kind::Int, nullptr, 0, static_cast<double>(value));
}

void PreferenceStore::SetFloat(std::string_view key, float value) {
    std::lock_guard lock(mutex_);
    // Every float is exact as a double, so GetFloat returns the same value.
    Write(key, Kind::Float, nullptr, 0, static_cast<double>(value));
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    std::lock_guard lock(mutex_);
    Write(key, Kind::Text, value.data(), value.size(), 0.0);
}

bool PreferenceStore::HasKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    Row row;
    // True for a value of any kind, so a typed getter may still give its default for this key.
    return Read(key, row);
}

void PreferenceStore::DeleteKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    if (!delete_) throw StorageException(std::string(kLogPrefix) + "no store is open");
    sqlite3_bind_text(delete_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    // Deleting an absent key succeeds, since the statement then simply matches no row.
    Execute(delete_, ("cannot delete '" + std::string(key) + "'").c_str());
}

void PreferenceStore::DeleteAll() {
    std::lock_guard lock(mutex_);
    if (!deleteAll_) throw StorageException(std::string(kLogPrefix) + "no store is open");
    // Empties the table but keeps it, so the prepared statements stay valid.
    Execute(deleteAll_, "cannot delete all keys");
}

}  // namespace engine
