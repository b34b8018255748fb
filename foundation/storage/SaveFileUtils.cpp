/*
 * Checks that the save file can be read, deletes it when it is damaged, and keeps counters in it.
 * Each operation goes through store(), so a store set with UseStore is used from the next call on.
 * Counting with a mirror is handed to SaveFileWrapper, which saves through the same store() and
 * then updates the mirror.
 */
#include "foundation/storage/SaveFileUtils.h"

#include "engine/base/Log.h"
#include "foundation/storage/SaveFileWrapper.h"
#include "foundation/storage/UserInfo.h"

#include <fmt/format.h>

namespace {
// Borrowed from the caller of UseStore; null selects the shared store. There is no lock, as the
// class is for the main thread.
engine::SaveFileStore* gSaveFileUtilsStore = nullptr;
}

engine::SaveFileStore& SaveFileUtils::store() { return gSaveFileUtilsStore ? *gSaveFileUtilsStore : engine::SaveFileStore::Shared(); }
void SaveFileUtils::UseStore(engine::SaveFileStore* store) { gSaveFileUtilsStore = store; }

// The loaded user is thrown away: the load only serves to find out whether reading works. The new
// user passed as the default is not saved here.
void SaveFileUtils::VerifySaveFileIntegrityAndDeleteIfCorrupted() {
    try {
        (void)store().Load<UserInfo>("localUser", UserInfo::CreateNew());
    } catch (const engine::SaveFileException& error) {
        if (!error.damaged()) {
            // Not read at all (an I/O or permission error): nothing says it is damaged, so it stays.
            engine::LogError(std::string("The save file cannot be read just now; it is kept as it is. Error: ") + error.what());
            return;
        }
        engine::LogError(std::string("An error occurred while loading from the save file; deleting the save file to reset "
                                     "its state. Error: ") +
                         error.what());
        // Needs its own try: an exception thrown inside this handler would not reach the catch
        // below and would leave the function.
        try {
            store().DeleteFile();
        } catch (const std::exception& deleteError) {
            engine::LogError(std::string("SaveFileUtils: the damaged save file could not be deleted: ") + deleteError.what());
        }
    } catch (const std::exception& error) {
        // An exception of another type has no damaged() answer and is treated as damage.
        engine::LogError(std::string("An error occurred while loading from the save file; deleting the save file to reset "
                                     "its state. Error: ") +
                         error.what());
        try {
            store().DeleteFile();
        } catch (const std::exception& deleteError) {
            engine::LogError(std::string("SaveFileUtils: the damaged save file could not be deleted: ") + deleteError.what());
        }
    }
}

void SaveFileUtils::IncrementSaveFileCount(const std::string& key, engine::ReactiveProperty<int>* mirror) {
    int current = store().Load<int>(key, 0);
    engine::LogInfo(fmt::format("Current count of {} is {}, updating to {}", key, current, current + 1));
    // Exactly one branch saves. With 4 stored both write 5; the first also brings the mirror to
    // the new count.
    if (mirror) {
        LocalPersistence::SaveFileWrapper::SaveWithObservable(key, current + 1, *mirror);
    } else {
        store().Save(key, current + 1);
    }
}
