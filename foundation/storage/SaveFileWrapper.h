#pragma once

#include "engine/reactive/ReactiveProperty.h"
#include "foundation/storage/SaveFileUtils.h"

#include <map>
#include <string>

namespace LocalPersistence {

// Reactive mirrors of two saved values. They follow the save file only through SaveWithObservable,
// InitValues and ResetState. Main thread only.
class SaveFileWrapper {
public:
    static constexpr const char* kTimesCompletedMetagame = "kTimesCompletedMetagame";
    static constexpr const char* kPlayedStandaloneMiniGameDict = "kPlayedStandaloneMiniGameDict";

    static engine::ReactiveProperty<int>& timesCompletedMetagame();
    static engine::ReactiveProperty<std::map<std::string, bool>>& playedStandaloneMiniGameDict();

    // Saves, then sets the mirror to the value read back.
    template <class T>
    static void SaveWithObservable(const std::string& key, const T& value, engine::ReactiveProperty<T>& mirror) {
        SaveFileUtils::store().Save(key, value);
        mirror = SaveFileUtils::store().Load<T>(key, value);
    }

    static void InitValues();
    // Run once per process after the first scene has loaded.
    static void ResetState() { InitValues(); }

private:
    static void EnsureInitialized();
};

}  // namespace LocalPersistence
