#pragma once

#include "buildingblocks/beatkit/MusicInfo.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Rhythm {

// The song catalogue: a list of songs, read from a JSON data asset.
class MusicCollection {
public:
    std::string id;
    std::vector<std::shared_ptr<MusicInfo>> musicInfos;

    const std::vector<std::shared_ptr<MusicInfo>>& GetMusicInfos() const { return musicInfos; }

    // Reads a catalogue file:
    //   {"id": "...", "musicInfos": [{"id", "musicName", "artistName", "musicBpm", "remoteAddress",
    //    "previewStartTime", "isTutorial", "musicVolume", "description",
    //    "localeBasedMusicNameStructs" / "localeBasedArtistNameStructs": [{"locale": "ja", "str": "..."}],
    //    "musicShortAudioClip", "localAudioClip" (a song shipped with the app: a LocalMusicInfo),
    //    "beatmapInfos": [{"id", "baseBeatmap", "strokeBeatmap", "beatmapDifficulty": "Easy"|"Hard",
    //                      "beatmapDifficultyLevel", "gameModeType": "Slash"|"Catch"}]}]}
    // Beatmaps and sounds are files below the catalogue's folder, named by relative paths (an
    // absolute path or one that leaves the folder is refused). nullptr, with a logged error naming
    // the file and the fault, when anything cannot be read.
    static std::shared_ptr<MusicCollection> Load(const std::filesystem::path& file);
};

}  // namespace Rhythm
