#pragma once

#include "engine/reactive/ReactiveProperty.h"
#include "engine/storage/SaveFileStore.h"

#include <map>
#include <string>

// Helpers over the save file of typed keys. Main thread only.
class SaveFileUtils {
public:
    // The save file behind the helpers: the app's unless a test sets another.
    static engine::SaveFileStore& store();
    static void UseStore(engine::SaveFileStore* store);

    // Loads "localUser"; when that fails, logs why and deletes the whole save file.
    static void VerifySaveFileIntegrityAndDeleteIfCorrupted();
    // Adds one to the int under `key` (0 when missing), through the mirror when one is given.
    static void IncrementSaveFileCount(const std::string& key, engine::ReactiveProperty<int>* mirror = nullptr);

    template <class K, class V>
    static std::map<K, V> GetSaveFileDictionary(const std::string& key) {
        return store().Load<std::map<K, V>>(key, std::map<K, V>{});
    }
    template <class K, class V>
    static void SetSaveFileDictionaryValue(const std::string& key, const K& entryKey, const V& value) {
        std::map<K, V> map = GetSaveFileDictionary<K, V>(key);
        map[entryKey] = value;
        store().Save(key, map);
    }
};
