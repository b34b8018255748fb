/*
 * Keeps in-memory reactive copies of two saved values and fills them when first asked for. Both
 * getters run EnsureInitialized before they hand out a mirror. A later InitValues assigns to the
 * same objects, so references already handed out stay valid.
 */
#include "foundation/storage/SaveFileWrapper.h"

#include "engine/base/Log.h"

namespace LocalPersistence {
namespace {

struct Mirrors {
    engine::ReactiveProperty<int> timesCompletedMetagame{0};
    engine::ReactiveProperty<std::map<std::string, bool>> playedStandaloneMiniGameDict{{}};
};

Mirrors& TheMirrors() {
    // Made on first use; the save file is read then.
    // Lives for the process (never destroyed, so no subscriber outlives it at exit).
    static Mirrors* mirrors = new Mirrors();
    return *mirrors;
}

bool gInitialized = false;

}  // namespace

void SaveFileWrapper::EnsureInitialized() {
    if (gInitialized) return;
    // Set before loading, so a getter called during the load does not start another one.
    gInitialized = true;
    InitValues();
}

engine::ReactiveProperty<int>& SaveFileWrapper::timesCompletedMetagame() {
    EnsureInitialized();
    return TheMirrors().timesCompletedMetagame;
}

engine::ReactiveProperty<std::map<std::string, bool>>& SaveFileWrapper::playedStandaloneMiniGameDict() {
    EnsureInitialized();
    return TheMirrors().playedStandaloneMiniGameDict;
}

void SaveFileWrapper::InitValues() {
    // Repeated for direct calls and ResetState, which can come before any getter; the first getter
    // then does not load again.
    gInitialized = true;
    Mirrors& mirrors = TheMirrors();
    // A failed read leaves that mirror at its previous value, 0 or an empty map at first. The flag
    // stays set, so getters do not retry.
    try {
        mirrors.timesCompletedMetagame = SaveFileUtils::store().Load<int>(kTimesCompletedMetagame, 0);
        mirrors.playedStandaloneMiniGameDict =
            SaveFileUtils::store().Load<std::map<std::string, bool>>(kPlayedStandaloneMiniGameDict, {});
    } catch (const std::exception& error) {
        engine::LogError(std::string("SaveFileWrapper: cannot read the mirrored values: ") + error.what());
    }
}

}  // namespace LocalPersistence
