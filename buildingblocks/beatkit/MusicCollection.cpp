/*
 * Turns a JSON catalogue into songs with their beatmaps and sounds. Load parses the file and
 * passes each song object to ReadSong, which calls ReadBeatmap for each beatmap; file names in
 * both go through Text or Sound, which resolve them with Below. The helpers report bad data by
 * throwing and only Load catches, so one bad entry discards the whole collection.
 */
#include "buildingblocks/beatkit/MusicCollection.h"

#include "buildingblocks/beatkit/LocalMusicInfo.h"
#include "engine/base/Log.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <stdexcept>

namespace Rhythm {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// A file below `folder` named by a relative path from the data.
fs::path Below(const fs::path& folder, const std::string& relative) {
    const fs::path path(relative);
    // On Windows a path such as "C:song.ogg" is not absolute but still names a drive, hence the
    // separate root name check.
    if (relative.empty() || path.is_absolute() || path.has_root_name()) {
        throw std::invalid_argument(fmt::format("\"{}\" is not a relative path", relative));
    }
    // Normalising first folds inner steps: "a/../b.ogg" becomes "b.ogg" and passes, while
    // "a/../../b.ogg" becomes "../b.ogg" and is refused.
    for (const fs::path& part : path.lexically_normal()) {
        if (part == "..") throw std::invalid_argument(fmt::format("\"{}\" leaves the catalogue's folder", relative));
    }
    return folder / path.lexically_normal();
}

std::shared_ptr<TextAsset> Text(const fs::path& folder, const json& value) {
    if (value.is_null()) return nullptr;
    const fs::path path = Below(folder, value.get<std::string>());
    std::shared_ptr<TextAsset> asset = TextAsset::Load(path);
    // A null asset is reserved for a null or missing entry, so a file that was named but did not
    // load has to throw.
    if (!asset) throw std::runtime_error("cannot read " + path.string());
    return asset;
}

std::shared_ptr<engine::AudioClip> Sound(const fs::path& folder, const json& value) {
    if (value.is_null()) return nullptr;
    const fs::path path = Below(folder, value.get<std::string>());
    std::shared_ptr<engine::AudioClip> clip = engine::AudioClip::Load(path.string());
    if (!clip) throw std::runtime_error("cannot decode " + path.string());
    return clip;
}

LocaleBasedString Locales(const json& value) {
    LocaleBasedString strings;
    if (value.is_null()) return strings;
    // From here on a list is stored even if the array is empty; a null value leaves `list` unset.
    strings.list.emplace();
    for (const json& entry : value) {
        // at() throws when either key is missing, so a half-filled entry fails the load. The font
        // stays null.
        strings.list->push_back({engine::Locale::CreateLocale(entry.at("locale").get<std::string>()),
                                 entry.at("str").get<std::string>(), nullptr});
    }
    return strings;
}

// Maps a name from the data to an enum value. The fallback applies only to a null or missing
// entry; the match is exact, so "easy" throws instead of becoming Easy.
template <class E>
E Member(const json& value, std::initializer_list<std::pair<const char*, E>> members, E fallback) {
    if (value.is_null()) return fallback;
    const std::string name = value.get<std::string>();
    for (const auto& [memberName, member] : members) {
        if (name == memberName) return member;
    }
    throw std::invalid_argument(fmt::format("\"{}\" is not one of the names allowed here", name));
}

std::shared_ptr<BeatmapInfo> ReadBeatmap(const fs::path& folder, const json& data) {
    auto info = std::make_shared<BeatmapInfo>();
    info->id = data.value("id", "");
    info->baseBeatmap = Text(folder, data.value("baseBeatmap", json()));
    info->strokeBeatmap = Text(folder, data.value("strokeBeatmap", json()));
    info->beatmapDifficulty = Member(data.value("beatmapDifficulty", json()),
                                     {{"Easy", BeatmapDifficulty::Easy}, {"Hard", BeatmapDifficulty::Hard}},
                                     BeatmapDifficulty::Easy);
    info->beatmapDifficultyLevel = data.value("beatmapDifficultyLevel", 0);
    info->gameModeType = Member(data.value("gameModeType", json()),
                                {{"Slash", GameModeType::Slash}, {"Catch", GameModeType::Catch}}, GameModeType::Slash);
    return info;
}

std::shared_ptr<MusicInfo> ReadSong(const fs::path& folder, const json& data) {
    std::shared_ptr<MusicInfo> song;
    // The presence of the key decides the type, not its value: "localAudioClip": null still makes
    // a LocalMusicInfo, whose GetMusic then completes with a null clip.
    if (data.contains("localAudioClip")) {
        auto local = std::make_shared<LocalMusicInfo>();
        local->localAudioClip = Sound(folder, data.at("localAudioClip"));
        song = local;
    } else {
        song = std::make_shared<MusicInfo>();
    }
    song->id = data.value("id", "");
    song->musicName = data.value("musicName", "");
    song->localeBasedMusicNameStructs = Locales(data.value("localeBasedMusicNameStructs", json()));
    song->artistName = data.value("artistName", "");
    song->localeBasedArtistNameStructs = Locales(data.value("localeBasedArtistNameStructs", json()));
    // The default is an int, so a fraction is cut off: 120.5 reads as 120.
    song->musicBpm = data.value("musicBpm", 0);
    if (song->musicBpm < 0) throw std::invalid_argument(fmt::format("musicBpm {} is negative", song->musicBpm));
    song->musicShortAudioClip = Sound(folder, data.value("musicShortAudioClip", json()));
    song->remoteAddress = data.value("remoteAddress", "");
    song->previewStartTime = data.value("previewStartTime", 0.0f);
    // File order is kept, and it matters: MusicInfo's lookups return the first match, and an empty
    // id selects the front beatmap.
    for (const json& beatmap : data.value("beatmapInfos", json::array())) song->beatmapInfos.push_back(ReadBeatmap(folder, beatmap));
    song->isTutorial = data.value("isTutorial", false);
    song->musicVolume = data.value("musicVolume", 1.0f);
    song->description = data.value("description", "");
    return song;
}

}  // namespace

std::shared_ptr<MusicCollection> MusicCollection::Load(const std::filesystem::path& file) {
    try {
        std::ifstream in(file);
        if (!in) throw std::runtime_error("cannot open the file");
        // Malformed JSON throws here and ends in the catch below like any other fault.
        const json data = json::parse(in);
        auto collection = std::make_shared<MusicCollection>();
        collection->id = data.value("id", "");
        // For a bare name such as "songs.json" this is empty, and the asset paths are then
        // relative to the working directory.
        const fs::path folder = file.parent_path();
        for (const json& song : data.value("musicInfos", json::array())) collection->musicInfos.push_back(ReadSong(folder, song));
        return collection;
    } catch (const std::exception& error) {
        engine::LogError(fmt::format("MusicCollection: cannot load {}: {}", file.string(), error.what()));
        return nullptr;
    }
}

}  // namespace Rhythm
