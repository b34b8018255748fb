/*
 * Wraps SQLite's default file layer so that tests can switch a full disk on and off. The
 * constructor copies the default layer, replaces two of its entries and registers the copy as the
 * default. Open then places a small wrapper in front of each real file and gives it a shared
 * method table, whose functions forward to the real file unless the full flag makes a write or an
 * index growth fail. Connections keep pointers into this object, so they must be closed before it
 * is destroyed, and one instance at a time may live.
 */
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace engine::testing_support {

// A SQLite file layer over the default one that, while `full` is set, answers every write and
// every growth of the shared-memory index as a full disk does (SQLITE_FULL, an I/O error naming
// ENOSPC). Installed as the default layer for its scope, so stores under test use it unchanged:
// the stand-in for a full disk where no small file system can be mounted.
class FullDiskVfs {
public:
    FullDiskVfs() {
        real_ = sqlite3_vfs_find(nullptr);
        vfs_ = *real_;
        vfs_.zName = "jh-full-disk";
        // SQLite allocates this many bytes for each file it opens: the wrapper, then room for the
        // default layer's own file object directly behind it.
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
        // The copy's pAppData now holds this object, which is how Open and GetLastError find it.
        // The default layer's functions are therefore called with real_, whose own pAppData is
        // untouched.
        vfs_.pAppData = this;
        vfs_.xOpen = &Open;
        vfs_.xGetLastError = &GetLastError;
        methods_ = {};
        // The file methods receive no layer pointer, so they reach the full flag through this
        // static.
        instance_ = this;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~FullDiskVfs() {
        // Removing the current default makes the next registered layer the default again, which is
        // the one that was found at construction.
        sqlite3_vfs_unregister(&vfs_);
        instance_ = nullptr;
    }
    // SQLite holds the addresses of vfs_ and the method table, so the object must stay where it
    // is.
    FullDiskVfs(const FullDiskVfs&) = delete;
    FullDiskVfs& operator=(const FullDiskVfs&) = delete;

    // Atomic because a test may flip it while another thread is inside a SQLite call.
    std::atomic<bool> full{false};

private:
    // The base must come first: SQLite sees just a sqlite3_file pointer, and Real casts it back to
    // this type.
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
    };

    static sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<File*>(file)->real; }
    static bool Full() { return instance_ && instance_->full.load(); }

    static int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
        auto* self = static_cast<FullDiskVfs*>(vfs->pAppData);
        auto* wrapper = reinterpret_cast<File*>(file);
        // One wrapper further on is the first byte after it, where szOsFile reserved the space for
        // the real file.
        wrapper->real = reinterpret_cast<sqlite3_file*>(wrapper + 1);
        int code = self->real_->xOpen(self->real_, name, wrapper->real, flags, outFlags);
        if (code != SQLITE_OK) {
            // SQLite calls xClose after a failed open if pMethods is set, so it is cleared to
            // prevent a close on a file that was not opened.
            wrapper->base.pMethods = nullptr;
            return code;
        }
        const sqlite3_io_methods* real = wrapper->real->pMethods;
        // Version 0 marks a table not yet filled, since real tables start at 1. Copying the first
        // real table keeps its version, by which SQLite decides whether it may call the
        // shared-memory and fetch methods.
        if (self->methods_.iVersion == 0) {
            self->methods_ = *real;
            self->methods_.xClose = [](sqlite3_file* f) {
                int rc = Real(f)->pMethods->xClose(Real(f));
                return rc;
            };
            self->methods_.xRead = [](sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
                return Real(f)->pMethods->xRead(Real(f), data, amount, offset);
            };
            self->methods_.xWrite = [](sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
                if (Full()) {
                    // Sets errno as a failed system call would, for code that looks at it after
                    // the result.
                    errno = ENOSPC;
                    return SQLITE_FULL;
                }
                return Real(f)->pMethods->xWrite(Real(f), data, amount, offset);
            };
            self->methods_.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
                // Truncation is passed on even while full.
                return Real(f)->pMethods->xTruncate(Real(f), size);
            };
            self->methods_.xSync = [](sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); };
            self->methods_.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
                return Real(f)->pMethods->xFileSize(Real(f), size);
            };
            self->methods_.xLock = [](sqlite3_file* f, int lock) { return Real(f)->pMethods->xLock(Real(f), lock); };
            self->methods_.xUnlock = [](sqlite3_file* f, int lock) { return Real(f)->pMethods->xUnlock(Real(f), lock); };
            self->methods_.xCheckReservedLock = [](sqlite3_file* f, int* out) {
                return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
            };
            self->methods_.xFileControl = [](sqlite3_file* f, int op, void* arg) {
                return Real(f)->pMethods->xFileControl(Real(f), op, arg);
            };
            self->methods_.xSectorSize = [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); };
            self->methods_.xDeviceCharacteristics = [](sqlite3_file* f) {
                return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
            };
            self->methods_.xShmMap = [](sqlite3_file* f, int region, int size, int extend, void volatile** out) {
                // A new index file on a full disk cannot be given its pages.
                if (Full() && extend) {
                    errno = ENOSPC;
                    return SQLITE_IOERR_SHMSIZE;
                }
                return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
            };
            self->methods_.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
                return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
            };
            self->methods_.xShmBarrier = [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); };
            self->methods_.xShmUnmap = [](sqlite3_file* f, int deleteFlag) {
                return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag);
            };
            self->methods_.xFetch = [](sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
                return Real(f)->pMethods->xFetch(Real(f), offset, amount, out);
            };
            self->methods_.xUnfetch = [](sqlite3_file* f, sqlite3_int64 offset, void* data) {
                return Real(f)->pMethods->xUnfetch(Real(f), offset, data);
            };
        }
        wrapper->base.pMethods = &self->methods_;
        return SQLITE_OK;
    }

    static int GetLastError(sqlite3_vfs* vfs, int size, char* text) {
        if (Full()) return ENOSPC;
        auto* self = static_cast<FullDiskVfs*>(vfs->pAppData);
        // The default layer may leave this entry null, and then 0 is reported.
        return self->real_->xGetLastError ? self->real_->xGetLastError(self->real_, size, text) : 0;
    }

    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs vfs_{};
    sqlite3_io_methods methods_{};
    static inline FullDiskVfs* instance_ = nullptr;
};

}  // namespace engine::testing_support
