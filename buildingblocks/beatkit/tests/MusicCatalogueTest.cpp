/*
 * Loads song catalogues from a temporary folder and checks the songs, their beatmap lookup, their
 * audio, and the refusal of bad catalogues. The base fixture fills the folder with the stored
 * catalogue, a beatmap and a synthesised click. The remote fixture builds on it: it lays the same
 * files out below a content root, describes them in a catalogue text, and drives the content
 * system by hand until a load task completes. A RemoteAssetManager has to be in the scene before
 * remote audio can be fetched.
 */
#include "buildingblocks/beatkit/BeatmapParser.h"
#include "buildingblocks/beatkit/LocalMusicInfo.h"
#include "buildingblocks/beatkit/MusicCollection.h"
#include "buildingblocks/kit/RemoteAssetManager.h"

#include "engine/audio/tests/TestWav.h"
#include "engine/content/ContentCatalog.h"
#include "engine/testing/TestEngine.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace Rhythm {
namespace {

namespace fs = std::filesystem;
using engine::testing::TestEngine;

fs::path MusicCatalogueDataFolder() {
    const char* source = std::getenv("JH_SOURCE_DIR");
    return fs::path(source ? source : ".") / "buildingblocks/beatkit/tests/data";
}

// The catalogue fixture copied into a folder of this process, with a synthesised click as the
// shipped song's audio.
class MusicCatalogueTest : public ::testing::Test {
protected:
    MusicCatalogueTest() {
        // The process id keeps test processes that run at the same time out of each other's files.
        // Ids are reused, so whatever an earlier run left under the same name is removed first.
        folder = fs::temp_directory_path() / ("jh_beatkit_" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "songs");
        for (const char* name : {"song.json", "four-lanes.txt"}) fs::copy_file(MusicCatalogueDataFolder() / name, folder / "songs" / name);
        // At 48000 samples a second this is 0.1 s of mono sound: 240 samples (5 ms) at half level,
        // then silence. The length of 4800 is what later tests recognise the clip by.
        std::vector<float> click(4800, 0.0f);
        for (size_t i = 0; i < 240; ++i) click[i] = 0.5f;
        fs::copy_file(engine::testing::WriteSoundFile("click.wav", click, 1, 48000), folder / "songs" / "click.wav");
    }
    ~MusicCatalogueTest() override {
        // The overload with an error code does not throw on a failed removal; an exception leaving
        // a destructor would end the whole test run.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // The catalogue with one song's field replaced.
    fs::path Variant(const std::string& field, const nlohmann::json& value) {
        std::ifstream in(folder / "songs" / "song.json");
        nlohmann::json data = nlohmann::json::parse(in);
        data["musicInfos"][0]["beatmapInfos"][0][field] = value;
        const fs::path path = folder / "songs" / "variant.json";
        std::ofstream(path) << data.dump();
        return path;
    }

    fs::path folder;
};

TEST_F(MusicCatalogueTest, LoadsSongsWithTheirBeatmapsNamesAndShippedAudio) {
    std::shared_ptr<MusicCollection> songs = MusicCollection::Load(folder / "songs" / "song.json");
    ASSERT_NE(songs, nullptr);
    EXPECT_EQ(songs->id, "test-songs");
    ASSERT_EQ(songs->GetMusicInfos().size(), 2u);

    // The song is owned by the collection, so this reference holds only as long as songs does.
    const MusicInfo& hop = *songs->musicInfos[0];
    EXPECT_EQ(hop.musicBpm, 120);
    EXPECT_EQ(hop.remoteAddress, "music/hop-along.wav");
    EXPECT_FLOAT_EQ(hop.previewStartTime, 1.5f);
    EXPECT_FLOAT_EQ(hop.musicVolume, 1.0f);
    // A song with only a remote address is a plain MusicInfo. The derived type appears only for
    // the second song, which ships its own clip.
    EXPECT_EQ(dynamic_cast<const LocalMusicInfo*>(&hop), nullptr);
    ASSERT_EQ(hop.localeBasedMusicNameStructs.GetList().size(), 2u);
    EXPECT_EQ(hop.localeBasedMusicNameStructs.GetList()[0].locale.Code(), "ja");
    EXPECT_EQ(hop.localeBasedMusicNameStructs.GetList()[0].str, "ホップ・アロング");
    EXPECT_TRUE(hop.localeBasedArtistNameStructs.GetList().empty()) << "none stored gives an empty list";

    std::shared_ptr<BeatmapInfo> slash = hop.BeatmapInfoById("hop-easy-slash");
    ASSERT_NE(slash, nullptr);
    ASSERT_NE(slash->strokeBeatmap, nullptr);
    EXPECT_EQ(slash->baseBeatmap, nullptr);
    BeatmapParser parser;
    std::vector<NoteItem> notes = parser.LoadBeatmap(*slash->strokeBeatmap, true);
    // The same beatmap gives four notes in Catch1, where beatmap lane 3 is ignored. The default
    // Slash tables use lanes 0 to 3, so the hold note stays and is the fourth of five.
    ASSERT_EQ(notes.size(), 5u);
    EXPECT_FLOAT_EQ(notes[3].endTimestamp, 2.25f);

    auto* warmUp = dynamic_cast<LocalMusicInfo*>(songs->musicInfos[1].get());
    ASSERT_NE(warmUp, nullptr);
    ASSERT_NE(warmUp->localAudioClip, nullptr);
    engine::Task<std::shared_ptr<engine::AudioClip>> music = warmUp->GetMusic();
    ASSERT_TRUE(music.IsCompleted()) << "shipped audio completes at once";
    // The task hands out the very clip the song holds; pointers are compared, so a copy would fail
    // here.
    EXPECT_EQ(music.Result(), warmUp->localAudioClip);
    EXPECT_EQ(music.Result()->samples(), 4800);
}

TEST_F(MusicCatalogueTest, BeatmapChoiceByIdAndFilter) {
    std::shared_ptr<MusicCollection> songs = MusicCollection::Load(folder / "songs" / "song.json");
    ASSERT_NE(songs, nullptr);
    const MusicInfo& hop = *songs->musicInfos[0];
    const MusicInfo& warmUp = *songs->musicInfos[1];
    // Each row is asked of both filter functions, one returning the id and the other the beatmap
    // itself, so the two cannot drift apart unnoticed.
    struct Case {
        const char* name;
        const MusicInfo* song;
        GameModeType mode;
        BeatmapDifficulty difficulty;
        const char* id;  // nullptr: none
    };
    const Case cases[] = {
        {"slash easy", &hop, GameModeType::Slash, BeatmapDifficulty::Easy, "hop-easy-slash"},
        {"catch hard", &hop, GameModeType::Catch, BeatmapDifficulty::Hard, "hop-hard-catch"},
        {"no catch easy", &hop, GameModeType::Catch, BeatmapDifficulty::Easy, nullptr},
        {"tutorial: any difficulty", &warmUp, GameModeType::Catch, BeatmapDifficulty::Hard, "warm-catch"},
        {"tutorial: mode still counts", &warmUp, GameModeType::Slash, BeatmapDifficulty::Easy, nullptr},
    };
    for (const Case& c : cases) {
        std::optional<std::string> id = c.song->BeatmapInfoIdWithFilter(c.mode, c.difficulty);
        std::shared_ptr<BeatmapInfo> info = c.song->BeatmapInfoWithFilter(c.mode, c.difficulty);
        // The rows without a match must leave here, because the comparisons below read the
        // expected id as a C string and cannot take a null pointer.
        if (!c.id) {
            EXPECT_EQ(id, std::nullopt) << c.name;
            EXPECT_EQ(info, nullptr) << c.name;
            continue;
        }
        EXPECT_EQ(id, c.id) << c.name;
        ASSERT_NE(info, nullptr) << c.name;
        EXPECT_EQ(info->id, c.id) << c.name;
    }
    EXPECT_EQ(hop.BeatmapInfoById("")->id, "hop-easy-slash") << "an empty id picks the first";
    // Ids are compared with regard to case, and an unknown id gives null, not the first beatmap.
    EXPECT_EQ(hop.BeatmapInfoById("Hop-Easy-Slash"), nullptr);
    // Picking the first beatmap needs one to exist; a song without beatmaps gives null.
    EXPECT_EQ(MusicInfo().BeatmapInfoById(""), nullptr);
    EXPECT_EQ(hop.BeatmapInfoById("hop-hard-catch")->beatmapDifficultyLevel, 7);

    // Only name and artist are set on this song, so the equality cannot depend on id, tempo or
    // beatmaps.
    MusicInfo same;
    same.musicName = "Hop Along";
    same.artistName = "The Test Band";
    EXPECT_TRUE(hop.Equals(same));
    // Both pairs join to "Hop AlongThe Test Band", so moving the border between name and artist
    // changes nothing. The comparison does regard case, as the last pair shows.
    same.musicName = "Hop AlongThe";
    same.artistName = " Test Band";
    EXPECT_TRUE(hop.Equals(same)) << "name and artist are compared joined";
    same.artistName = " test band";
    EXPECT_FALSE(hop.Equals(same));
}

TEST_F(MusicCatalogueTest, BadCataloguesAreRefusedWithALoggedError) {
    struct Case {
        const char* name;
        fs::path file;
    };
    // Each stream is a temporary that closes at the end of its statement, so the files are
    // complete on disk before a catalogue is loaded.
    std::ofstream(folder / "songs" / "broken.json") << "{\"id\": \"x\", \"musicInfos\": [";
    std::ofstream(folder / "songs" / "noise.wav") << "definitely not a sound";
    std::ofstream(folder / "songs" / "bad-audio.json")
        << R"({"musicInfos": [{"id": "a", "localAudioClip": "noise.wav"}]})";
    const Case cases[] = {
        {"no such file", folder / "songs" / "missing.json"},
        {"cut JSON", folder / "songs" / "broken.json"},
        {"beatmap outside the folder", Variant("strokeBeatmap", "../songs/four-lanes.txt")},
        {"absolute beatmap path", Variant("strokeBeatmap", (folder / "songs" / "four-lanes.txt").string())},
        {"missing beatmap file", Variant("strokeBeatmap", "gone.txt")},
        {"unknown difficulty", Variant("beatmapDifficulty", "Medium")},
        {"unreadable shipped audio", folder / "songs" / "bad-audio.json"},
    };
    for (const Case& c : cases) {
        engine::testing::LogCapture log;
        // A failed load gives null and does not throw, and the one error logged names the
        // catalogue's own path even when the trouble lies in a file it refers to.
        EXPECT_EQ(MusicCollection::Load(c.file), nullptr) << c.name;
        EXPECT_EQ(log.Count(engine::LogLevel::Error, "MusicCollection: cannot load " + c.file.string()), 1) << c.name;
    }
}

// The road of remote songs: audio and beatmaps by content key below the kit's root.
class RemoteSongTest : public MusicCatalogueTest {
protected:
    // The base constructor has already run, so the click and the beatmap exist and can be copied
    // from the songs folder.
    RemoteSongTest() {
        const fs::path cache = folder / "cache" / "kit";
        fs::create_directories(cache);
        fs::copy_file(folder / "songs" / "click.wav", cache / "click.wav");
        fs::copy_file(folder / "songs" / "four-lanes.txt", cache / "four-lanes.txt");
        std::ofstream(cache / "noise.wav") << "definitely not a sound";
        // The size is read from the file just written, so the entry always matches it. This also
        // means that the files must be in place before the catalogue text is put together, since
        // asking for the size of a missing file throws.
        auto entry = [&](const std::string& name, const char* type) {
            return "\"kit/" + name + "\": {\"type\": \"" + type + "\", \"files\": [{\"path\": \"kit/" + name +
                   "\", \"size\": " + std::to_string(fs::file_size(cache / name)) + "}]}";
        };
        const std::string catalog = "{\"location\": \".\", \"entries\": {" + entry("click.wav", "AudioClip") + ", " +
                                    entry("noise.wav", "AudioClip") + ", " + entry("four-lanes.txt", "TextAsset") + "}}";
        content = std::make_unique<engine::ContentSystem>(engine::ContentCatalog::Parse(catalog, folder), folder / "cache");
    }
    // Members are destroyed in reverse order of declaration, which would take the test engine down
    // before the content system. The explicit reset turns that round, and it happens before the
    // base destructor deletes the folder.
    ~RemoteSongTest() override { content.reset(); }

    void AddManager() {
        test.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& object = scene.CreateGameObject("assets");
            // The object stays inactive while its fields are filled, so whatever the manager does
            // on activation already finds the content system and the root path.
            object.SetActive(false);
            auto& manager = object.AddComponent<RemoteAssetManager>();
            // The manager gets a plain pointer; the fixture keeps ownership of the content system.
            manager.contentSystem = content.get();
            manager.bbConfig = std::make_shared<BBConfig>();
            manager.bbConfig->musicGameRootPathForRemote = "kit";
            object.SetActive(true);
        });
    }

    template <class T>
    void Drain(const engine::Task<T>& task) {
        // Loading advances only when the content system is updated. The limit of 100 rounds keeps
        // a stuck load from hanging the run, so callers must still check that the task completed.
        for (int i = 0; i < 100 && !task.IsCompleted(); ++i) content->Update();
    }

    std::unique_ptr<engine::ContentSystem> content;
    TestEngine test;
};

TEST_F(RemoteSongTest, GetMusicLoadsTheSongBelowTheRootAndFailsWithoutAManager) {
    MusicInfo song;
    song.remoteAddress = "/click.wav";
    // With no manager the call does not throw by itself: it returns a completed task that holds
    // the error, and Result raises it.
    engine::Task<std::shared_ptr<engine::AudioClip>> none = song.GetMusic();
    ASSERT_TRUE(none.IsCompleted());
    EXPECT_THROW(none.Result(), std::logic_error) << "no manager registered";

    AddManager();
    engine::Task<std::shared_ptr<engine::AudioClip>> music = song.GetMusic();
    Drain(music);
    ASSERT_TRUE(music.IsCompleted());
    ASSERT_NE(music.Result(), nullptr);
    EXPECT_EQ(music.Result()->samples(), 4800);
    // The address began with a slash and the content key has a single one, so the root "kit" and
    // the address are joined without doubling it.
    EXPECT_EQ(test.log().Count("Loaded asset: kit/click.wav"), 1);

    // This address has no leading slash and is found below the root as well.
    song.remoteAddress = "noise.wav";
    engine::Task<std::shared_ptr<engine::AudioClip>> noise = song.GetMusic();
    Drain(noise);
    ASSERT_TRUE(noise.IsCompleted());
    EXPECT_THROW(noise.Result(), engine::ContentException) << "an unreadable music file fails the task";
    EXPECT_GE(test.log().Count(engine::LogLevel::Error, "noise.wav"), 1) << "and the decoder says why";
}

TEST_F(RemoteSongTest, ABeatmapLoadsFromRemoteContentAsATextAsset) {
    AddManager();
    // The full path is the content key "kit/four-lanes.txt", whose catalogue entry is declared as
    // a TextAsset.
    engine::Task<std::shared_ptr<TextAsset>> chart =
        RemoteAssetManager::Instance()->LoadAsset<TextAsset>(RemoteAssetManager::Instance()->GetRemoteFullPath("four-lanes.txt"));
    Drain(chart);
    ASSERT_TRUE(chart.IsCompleted());
    std::shared_ptr<TextAsset> asset = chart.Result();
    ASSERT_NE(asset, nullptr);
    BeatmapParser parser;
    // Five notes and tempo 120 are the values the copy read straight from disk gives, so the
    // remote way leaves the text intact.
    EXPECT_EQ(parser.LoadBeatmap(*asset, true).size(), 5u);
    EXPECT_EQ(BeatmapParser::BeatmapMetadata::Parse(*asset).bpm, 120);
}

}  // namespace
}  // namespace Rhythm
