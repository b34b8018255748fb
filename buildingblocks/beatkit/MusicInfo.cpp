/*
 * Finds a song's beatmaps by id or by mode and difficulty, and fetches its audio. The lookups scan
 * beatmapInfos in order, so the first match wins. GetMusic puts its failures into the returned
 * task, which gives callers a single error path.
 */
#include "buildingblocks/beatkit/MusicInfo.h"

#include "buildingblocks/kit/RemoteAssetManager.h"

#include <stdexcept>

namespace Rhythm {

std::shared_ptr<BeatmapInfo> MusicInfo::BeatmapInfoById(const std::string& beatmapId) const {
    if (beatmapId.empty() && !beatmapInfos.empty()) return beatmapInfos.front();
    for (const auto& info : beatmapInfos) {
        if (info && info->id == beatmapId) return info;
    }
    return nullptr;
}

std::optional<std::string> MusicInfo::BeatmapInfoIdWithFilter(GameModeType mode, BeatmapDifficulty difficulty) const {
    for (const auto& info : beatmapInfos) {
        // The mode must match even for a tutorial song; only the difficulty is waived.
        if (!info || info->gameModeType != mode) continue;
        if (isTutorial || info->beatmapDifficulty == difficulty) return info->id;
    }
    return std::nullopt;
}

// Finds the id first and then looks the beatmap up by it, so ids need to be non-empty and unique
// within a song.
std::shared_ptr<BeatmapInfo> MusicInfo::BeatmapInfoWithFilter(GameModeType mode, BeatmapDifficulty difficulty) const {
    std::optional<std::string> found = BeatmapInfoIdWithFilter(mode, difficulty);
    return found ? BeatmapInfoById(*found) : nullptr;
}

bool MusicInfo::Equals(const MusicInfo& other) const {
    return musicName + artistName == other.musicName + other.artistName;
}

engine::Task<std::shared_ptr<engine::AudioClip>> MusicInfo::GetMusic() {
    RemoteAssetManager* assets = RemoteAssetManager::Instance();
    if (!assets) {
        return engine::Task<std::shared_ptr<engine::AudioClip>>::FromException(std::make_exception_ptr(
            std::logic_error("MusicInfo: no RemoteAssetManager is registered to load \"" + remoteAddress + "\"")));
    }
    try {
        return assets->GetMusic(remoteAddress);
    } catch (...) {
        // Covers a throw from the call itself, before any task exists to carry the error.
        return engine::Task<std::shared_ptr<engine::AudioClip>>::FromException(std::current_exception());
    }
}

}  // namespace Rhythm
