/*
 * Checks how game definitions are read from JSON, first with the shipped files and then with files
 * written for each test. The scratch tests put a ScratchAssets object in place first, write their
 * files through it, open a log capture and only then load, so both the resulting fields and the
 * warnings can be checked. A definition that can't be read, or a field that can't be used, must
 * leave the defaults of a newly constructed ActivityBase and a warning in the log. The asset
 * folder is found through a process-wide environment variable, so these tests can't run side by
 * side in one process.
 */
#include "engine/testing/LogCapture.h"
#include "gameruntime/definitions/ActivityBaseLoader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>

namespace Fizzmoor::Common {
namespace {

using Condition = ActivityBase::VideoRecordingCondition;
using Timing = ActivityBase::ThumbnailCaptureTiming;

// Points the streaming assets at a scratch folder of the test's own files.
class ScratchAssets {
public:
    // The process id in the folder name keeps test processes that run at the same time apart, and
    // the removal clears what an earlier run with the same id may have left. The cache is cleared
    // after the variable is set, so that a definition loaded from the former folder is not
    // returned for the new one.
    ScratchAssets() {
        folder_ = std::filesystem::temp_directory_path() / ("jh-games-" + std::to_string(getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_ / "games" / "metagame");
        // The text is copied before setenv runs, because changing the variable may invalidate the
        // pointer that getenv returned.
        if (const char* old = std::getenv("JH_ASSETS_DIR")) previous_ = old;
        setenv("JH_ASSETS_DIR", folder_.c_str(), 1);
        ActivityBaseLoader::ClearCache();
    }
    ~ScratchAssets() {
        // An empty optional means the variable was not set at all, which is restored by unsetting
        // it; a variable that was set to an empty text gets that text back.
        if (previous_) {
            setenv("JH_ASSETS_DIR", previous_->c_str(), 1);
        } else {
            unsetenv("JH_ASSETS_DIR");
        }
        ActivityBaseLoader::ClearCache();
        std::filesystem::remove_all(folder_);
    }
    // The path must lie in games or games/metagame, the folders made by the constructor, since an
    // output stream creates no directories. The temporary stream closes at the end of the
    // statement, so the text is on disk before a load reads it.
    void Write(const std::string& relative, const std::string& text) {
        std::ofstream(folder_ / relative, std::ios::binary) << text;
    }

private:
    std::filesystem::path folder_;
    std::optional<std::string> previous_;
};

// Comparing with a new object instead of literals means a changed default in the class needs no
// change here. For the recording conditions only the number of entries is compared.
void ExpectCodeDefaults(const ActivityBase& activity) {
    const ActivityBase fresh;
    EXPECT_EQ(activity.enableTimeLimit, fresh.enableTimeLimit);
    EXPECT_EQ(activity.enableMaxScoreLimit, fresh.enableMaxScoreLimit);
    EXPECT_EQ(activity.enableMinScoreLimit, fresh.enableMinScoreLimit);
    EXPECT_FLOAT_EQ(activity.defaultWeight, fresh.defaultWeight);
    EXPECT_FLOAT_EQ(activity.captureCooldown, fresh.captureCooldown);
    EXPECT_EQ(activity.thumbnailCaptureTiming, fresh.thumbnailCaptureTiming);
    EXPECT_EQ(activity.videoRecordingConditions.size(), fresh.videoRecordingConditions.size());
}

TEST(ActivityBaseLoaderTest, EveryShippedDefinitionLoadsCleanly) {
    // Definitions cached by an earlier test would be returned without being read again, and their
    // warnings would be missed by the capture opened next.
    ActivityBaseLoader::ClearCache();
    engine::testing::LogCapture log;
    auto all = ActivityBaseLoader::LoadAll();
    ASSERT_EQ(all.size(), GameIdMethods::AllValues().size());
    for (size_t i = 0; i < all.size(); ++i) {
        const ActivityBase& activity = *all[i];
        SCOPED_TRACE(GameIdMethods::Name(activity.id));
        EXPECT_EQ(activity.id, GameIdMethods::AllValues()[i]);
        EXPECT_EQ(activity.sceneName, GameIdMethods::Name(activity.id));
        ASSERT_TRUE(activity.metagameConfig);
        EXPECT_EQ(activity.metagameConfig->defaultGameDuration, 30);
        EXPECT_EQ(activity.metagameConfig, all[0]->metagameConfig) << "one shared match settings asset";
        ExpectCodeDefaults(activity);
    }
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, ActivityBaseLoader::kLogPrefix), 0);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, ""), 0);
}

TEST(ActivityBaseLoaderTest, FieldsOfTheFileOverrideTheDefaults) {
    ScratchAssets assets;
    // Both settings files exist with different durations, 30 and 12, so the 12 expected below
    // shows that the name "Short" picked the file.
    assets.Write("games/metagame/BestOfNMetagameConfig.json", R"({"defaultGameDuration": 30})");
    assets.Write("games/metagame/Short.json", R"({"numberOfRounds": 3, "defaultGameDuration": 12})");
    assets.Write("games/VadoZedo.json", R"({
        "id": "VadoZedo", "sceneName": "VadoZedoScene", "metagameConfig": "Short",
        "enableTimeLimit": false, "overrideMetagameTimeLimit": true, "customTimeLimit": 45,
        "enableMinScoreLimit": true, "scoreMinimum": 0, "enableMaxScoreLimit": true, "scoreMaximum": 30,
        "hasSpecialBoost": true, "boostUntilVersion": "2.1", "boostWeight": 4.5,
        "conditionOperator": "And",
        "videoRecordingConditions": [{"conditionType": "Score", "targetScore": 3, "scoreUpdateMechanism": "Decrement"},
                                     {"conditionType": 1, "startDelay": 20}],
        "thumbnailCaptureTiming": ["NegativeScore", "LoseHealth"], "captureCooldown": 2,
        "localizedShortRule": "Dodge!", "videos": ["a.mp4", "b.mp4"], "unknownField": 1})");
    engine::testing::LogCapture log;
    auto activity = ActivityBaseLoader::Load(GameId::VadoZedo);
    // The file has an extra "unknownField", so this also shows that unknown fields are passed over
    // without a warning.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, ActivityBaseLoader::kLogPrefix), 0);
    EXPECT_EQ(activity->sceneName, "VadoZedoScene");
    ASSERT_TRUE(activity->metagameConfig);
    EXPECT_EQ(activity->metagameConfig->numberOfRounds, 3);
    EXPECT_EQ(activity->metagameConfig->defaultGameDuration, 12);
    EXPECT_FALSE(activity->enableTimeLimit);
    EXPECT_TRUE(activity->overrideMetagameTimeLimit);
    EXPECT_EQ(activity->customTimeLimit, 45);
    EXPECT_TRUE(activity->enableMinScoreLimit);
    EXPECT_EQ(activity->scoreMinimum, 0);
    EXPECT_TRUE(activity->enableMaxScoreLimit);
    EXPECT_EQ(activity->scoreMaximum, 30);
    EXPECT_TRUE(activity->hasSpecialBoost);
    EXPECT_EQ(activity->boostUntilVersion, "2.1");
    EXPECT_FLOAT_EQ(activity->boostWeight, 4.5f);
    EXPECT_EQ(activity->conditionOperator, ActivityBase::ConditionOperator::And);
    ASSERT_EQ(activity->videoRecordingConditions.size(), 2u);
    EXPECT_EQ(activity->videoRecordingConditions[0].conditionType, Condition::ConditionType::Score);
    EXPECT_EQ(activity->videoRecordingConditions[0].scoreUpdateMechanism, Condition::ScoreUpdateMechanism::Decrement);
    EXPECT_EQ(activity->videoRecordingConditions[0].targetScore, 3);
    // The file gives this type as the number 1, while the first condition uses a name; both forms
    // are accepted.
    EXPECT_EQ(activity->videoRecordingConditions[1].conditionType, Condition::ConditionType::Time);
    EXPECT_EQ(activity->videoRecordingConditions[1].startDelay, 20);
    // The names in the JSON list are combined into one set of flags.
    EXPECT_EQ(activity->thumbnailCaptureTiming, Timing::NegativeScore | Timing::LoseHealth);
    EXPECT_FLOAT_EQ(activity->captureCooldown, 2.0f);
    EXPECT_EQ(activity->GetShortRuleText(), "Dodge!");
    EXPECT_EQ(activity->videos.size(), 2u);
}

TEST(ActivityBaseLoaderTest, MissingOrGarbledFilesAreLoggedAndGiveTheDefaults) {
    struct Case {
        const char* name;
        std::optional<std::string> content;  // none: no file
    };
    const Case cases[] = {
        {"missing file", std::nullopt},
        {"not JSON", "{ \"enableTimeLimit\": fals"},
        {"not an object", "[1, 2, 3]"},
        {"empty file", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew in each round, so neither the file of the previous case nor its cached result
        // is still there.
        ScratchAssets assets;
        if (c.content) assets.Write("games/EggDrop.json", *c.content);
        engine::testing::LogCapture log;
        auto activity = ActivityBaseLoader::Load(GameId::EggDrop);
        ASSERT_TRUE(activity);
        // The id comes from the request, as none of these files supplies one.
        EXPECT_EQ(activity->id, GameId::EggDrop);
        ExpectCodeDefaults(*activity);
        ASSERT_TRUE(activity->metagameConfig) << "the default match settings, even without their file";
        EXPECT_EQ(activity->metagameConfig->defaultGameDuration, 30);
        EXPECT_GE(log.Count(engine::LogLevel::Warning, "games/EggDrop.json"), 1);
    }
}

TEST(ActivityBaseLoaderTest, BadFieldsKeepTheirDefaultsAndTheRestApplies) {
    ScratchAssets assets;
    // Nine fields have the wrong type, an unknown name or a number out of range: 99999999999 is
    // above 2147483647, the largest 32-bit integer. The settings name tries to climb out of its
    // folder. The last two fields are valid and must still be applied.
    assets.Write("games/CopyCat.json", R"({
        "id": "NotAGame", "enableTimeLimit": "yes", "customTimeLimit": 1.5, "scoreMaximum": 99999999999,
        "defaultWeight": "heavy", "conditionOperator": "Xor", "thumbnailCaptureTiming": ["Sometimes"],
        "videoRecordingConditions": {"conditionType": "Time"}, "videos": ["ok", 3],
        "metagameConfig": "../../etc/passwd", "sceneName": "CopyCatScene", "enableMaxScoreLimit": true})");
    engine::testing::LogCapture log;
    auto activity = ActivityBaseLoader::Load(GameId::CopyCat);
    const ActivityBase fresh;
    EXPECT_EQ(activity->id, GameId::CopyCat);
    // The default is true as well, so this value can't tell a kept default from "yes" read as
    // true; the warning count below does.
    EXPECT_TRUE(activity->enableTimeLimit);
    EXPECT_EQ(activity->customTimeLimit, fresh.customTimeLimit);
    EXPECT_EQ(activity->scoreMaximum, fresh.scoreMaximum);
    EXPECT_FLOAT_EQ(activity->defaultWeight, fresh.defaultWeight);
    EXPECT_EQ(activity->conditionOperator, fresh.conditionOperator);
    EXPECT_EQ(activity->thumbnailCaptureTiming, fresh.thumbnailCaptureTiming);
    // A single object is not taken as a list of one. The entry counted here is the default one.
    EXPECT_EQ(activity->videoRecordingConditions.size(), 1u);
    // One bad element drops the whole list, including the valid "ok" before it.
    EXPECT_TRUE(activity->videos.empty());
    ASSERT_TRUE(activity->metagameConfig) << "a refused name leaves usable defaults";
    EXPECT_EQ(activity->metagameConfig->defaultGameDuration, 30);
    EXPECT_EQ(activity->sceneName, "CopyCatScene");
    EXPECT_TRUE(activity->enableMaxScoreLimit);
    for (const char* field : {"\"id\"", "\"enableTimeLimit\"", "\"customTimeLimit\"", "\"scoreMaximum\"",
                              "\"defaultWeight\"", "\"conditionOperator\"", "\"thumbnailCaptureTiming\"",
                              "\"videoRecordingConditions\"", "\"videos\""}) {
        // The names are searched with their quotes, since a bare id would also match inside
        // videos.
        EXPECT_EQ(log.Count(engine::LogLevel::Warning, field), 1) << field;
    }
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "refused match settings name"), 1);
}

}  // namespace
}  // namespace Fizzmoor::Common
