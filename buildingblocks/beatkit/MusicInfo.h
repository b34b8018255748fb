#pragma once

#include "buildingblocks/beatkit/BeatmapInfo.h"
#include "buildingblocks/beatkit/LocaleBasedString.h"
#include "engine/async/Task.h"
#include "engine/audio/AudioClip.h"
#include "engine/ui/Sprite.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Rhythm {

// One song of the catalogue with its beatmaps. Data made by the content authors (see
// MusicCollection::Load); GetMusic fetches its audio through the kit's RemoteAssetManager.
class MusicInfo {
public:
    virtual ~MusicInfo() = default;

    std::string id;
    std::string musicName;
    LocaleBasedString localeBasedMusicNameStructs;
    std::string artistName;
    LocaleBasedString localeBasedArtistNameStructs;
    // Beats per minute; 0 when not given.
    int32_t musicBpm = 0;
    // A short excerpt.
    std::shared_ptr<engine::AudioClip> musicShortAudioClip;
    // The song's audio below the kit's content root.
    std::string remoteAddress;
    // The cover picture.
    std::shared_ptr<const engine::ui::Sprite> musicJacket;
    // Seconds.
    float previewStartTime = 0.0f;
    std::vector<std::shared_ptr<BeatmapInfo>> beatmapInfos;
    bool isTutorial = false;
    float musicVolume = 1.0f;
    std::string description;

    // With an empty id, the first beatmap; else the first whose id is `id`; nullptr when none.
    std::shared_ptr<BeatmapInfo> BeatmapInfoById(const std::string& beatmapId) const;
    // Id of the first beatmap of that mode and difficulty (any difficulty for a tutorial song).
    std::optional<std::string> BeatmapInfoIdWithFilter(GameModeType mode, BeatmapDifficulty difficulty) const;
    std::shared_ptr<BeatmapInfo> BeatmapInfoWithFilter(GameModeType mode, BeatmapDifficulty difficulty) const;
    // Same song name followed by artist name, exactly.
    bool Equals(const MusicInfo& other) const;

    // The song's audio at remoteAddress, through the registered RemoteAssetManager. Fails with
    // std::logic_error when none is registered, and with the load's error when it fails.
    virtual engine::Task<std::shared_ptr<engine::AudioClip>> GetMusic();
};

}  // namespace Rhythm
