/*
 * Checks SaveFileStore, which keeps typed values under string keys in one JSON file. The tests
 * read back through a second store or compare the file's bytes, so what counts is what reached the
 * disk. They also fix the rule for trouble: an absent key or file gives the caller's default,
 * while damage, a wrong type or an unwritable value raises SaveFileException and leaves the file
 * as it was.
 */
#include "engine/storage/SaveFileStore.h"

#include "engine/storage/AtomicFile.h"
#include "engine/storage/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <map>

namespace engine {
namespace {

using testing_support::TempFolder;

struct TaskRecord {
    std::string state;
    int steps = 0;
    bool operator==(const TaskRecord&) const = default;
};
// Generates to_json and from_json, which are found through the type's namespace, so the line must
// stay in the same namespace as TaskRecord. Reading needs both fields: a missing one throws
// instead of keeping its default.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(TaskRecord, state, steps)

TEST(SaveFileStoreTest, TypedValuesRoundTripAndMissingGivesTheDefault) {
    TempFolder folder;
    SaveFileStore store(folder / "SaveFile.json");
    // Constructing a store must not create the file.
    EXPECT_FALSE(store.FileExists());
    EXPECT_EQ(store.Load<int>("kTimesCompletedMetagame", 0), 0);
    EXPECT_EQ(store.Load<std::string>("kLocaleIdentifierCode", ""), "");
    EXPECT_TRUE(store.GetKeys().empty());

    const std::map<std::string, bool> played{{"5", true}, {"9", false}};
    const std::map<std::string, int> records{{"20261226", 2}};
    const TaskRecord task{"Completed", 3};
    store.Save("kTimesCompletedMetagame", 4);
    store.Save("kHasShownTVOnboarding", true);
    store.Save("kLocaleIdentifierCode", std::string("zh-Hant"));
    store.Save("kPlayedStandaloneMiniGameDict", played);
    store.Save("kGameOfTheDayRecords", records);
    store.Save("kFollowOnInstagramTaskState", task);

    // A separate store has nothing in memory from the saves above, so these values can only come
    // from the file.
    SaveFileStore reader(folder / "SaveFile.json");
    EXPECT_EQ(reader.Load("kTimesCompletedMetagame", 0), 4);
    EXPECT_TRUE(reader.Load("kHasShownTVOnboarding", false));
    EXPECT_EQ(reader.Load<std::string>("kLocaleIdentifierCode", ""), "zh-Hant");
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's arguments.
    EXPECT_EQ((reader.Load("kPlayedStandaloneMiniGameDict", std::map<std::string, bool>{})), played);
    EXPECT_EQ((reader.Load("kGameOfTheDayRecords", std::map<std::string, int>{})), records);
    EXPECT_EQ(reader.Load("kFollowOnInstagramTaskState", TaskRecord{}), task);
    EXPECT_EQ(reader.Load("kHasShownVideoDeletionWarning", false), false);
    // Keys come back sorted, not in the order of saving: kTimesCompletedMetagame was saved first
    // and is listed last.
    EXPECT_EQ(reader.GetKeys(),
              (std::vector<std::string>{"kFollowOnInstagramTaskState", "kGameOfTheDayRecords", "kHasShownTVOnboarding",
                                        "kLocaleIdentifierCode", "kPlayedStandaloneMiniGameDict",
                                        "kTimesCompletedMetagame"}));
}

TEST(SaveFileStoreTest, DeletesKeysAndTheWholeFile) {
    TempFolder folder;
    SaveFileStore store(folder / "SaveFile.json");
    store.Save("a", 1);
    store.Save("b", 2);
    store.DeleteKey("a");
    // Deleting an absent key must pass quietly and leave "b" alone.
    store.DeleteKey("never saved");
    EXPECT_FALSE(store.KeyExists("a"));
    EXPECT_TRUE(store.KeyExists("b"));
    store.DeleteFile();
    EXPECT_FALSE(store.FileExists());
    EXPECT_EQ(store.Load("b", 0), 0);
    // Runs with the file already gone, which must not raise.
    store.DeleteFile();
}

TEST(SaveFileStoreTest, AValueOfAnotherTypeRaisesAnErrorNamingTheKey) {
    TempFolder folder;
    SaveFileStore store(folder / "SaveFile.json");
    store.Save("localUser", std::string("not a record"));
    try {
        // The key holds a JSON string where the record needs an object. The default is only for an
        // absent key; returning it here would hide the mismatch.
        store.Load("localUser", TaskRecord{});
        FAIL() << "expected SaveFileException";
    } catch (const SaveFileException& error) {
        EXPECT_NE(std::string(error.what()).find("'localUser'"), std::string::npos) << error.what();
    }
}

struct DamagedCase {
    const char* name;
    std::string content;
};

TEST(SaveFileStoreTest, ADamagedFileRaisesFromEveryCallAndIsNeverOverwritten) {
    const DamagedCase cases[] = {
        {"truncated JSON", "{\"localUser\": {\"state\": \"Compl"},
        {"not JSON", "\x01\x02garbage"},
        {"top level not an object", "[1, 2, 3]"},
        {"empty file", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        auto file = folder / "SaveFile.json";
        AtomicFile::WriteAll(file, c.content);
        // Opening must succeed even over a damaged file; the error belongs to the calls that
        // follow.
        SaveFileStore store(file);
        EXPECT_THROW(store.Load("localUser", TaskRecord{}), SaveFileException);
        EXPECT_THROW(store.KeyExists("localUser"), SaveFileException);
        EXPECT_THROW(store.GetKeys(), SaveFileException);
        // Saving one key must keep the others, so it depends on the old content being readable.
        // Taking damage for an empty file would replace that content with this single key.
        EXPECT_THROW(store.Save("kTimesCompletedMetagame", 1), SaveFileException);
        EXPECT_THROW(store.DeleteKey("localUser"), SaveFileException);
        EXPECT_EQ(AtomicFile::ReadAll(file), c.content) << "no call may replace a damaged file";
        try {
            store.GetKeys();
        } catch (const SaveFileException& error) {
            EXPECT_NE(std::string(error.what()).find(file.string()), std::string::npos) << error.what();
        }
        // The way out of damage: DeleteFile does not raise, and the next Save starts a new file.
        store.DeleteFile();
        store.Save("kTimesCompletedMetagame", 1);
        EXPECT_EQ(store.Load("kTimesCompletedMetagame", 0), 1);
    }
}

TEST(SaveFileStoreTest, AnUnreadableFileRaisesAClearError) {
    TempFolder folder;
    auto file = folder / "SaveFile.json";
    // A folder in the file's place makes reading fail even for root, whom permission bits would
    // not stop.
    std::filesystem::create_directories(file);
    SaveFileStore store(file);
    try {
        store.Load("a", 0);
        FAIL() << "expected SaveFileException";
    } catch (const SaveFileException& error) {
        // Something that exists but cannot be read must not pass for a missing file, which would
        // quietly give the default 0.
        EXPECT_NE(std::string(error.what()).find("cannot be read"), std::string::npos) << error.what();
    }
}

TEST(SaveFileStoreTest, AValueThatCannotBeWrittenLeavesTheFileAsItWas) {
    TempFolder folder;
    SaveFileStore store(folder / "SaveFile.json");
    store.Save("kept", 1);
    auto before = AtomicFile::ReadAll(store.FilePath());
    // The bytes 0xff and 0xfe never occur in UTF-8, so this text has no JSON form. The failure has
    // to come before the file is touched.
    EXPECT_THROW(store.Save("bad", std::string("\xff\xfe not UTF-8")), SaveFileException);
    EXPECT_EQ(AtomicFile::ReadAll(store.FilePath()), before);
    EXPECT_EQ(store.Load("kept", 0), 1);
}

}  // namespace
}  // namespace engine
