/*
 * Checks the save-file helpers against a real file on disk. The storage tests write through the
 * fixture's `saveFile` and then call the static helpers, which reach the same store because the
 * fixture installed it. The integrity tests separate broken content, which costs the file, from a
 * read that fails, which does not. The others cover counting, dictionaries, the mirrored count and
 * the JSON form of a user record.
 */
#include "StoreFixture.h"

#include "foundation/storage/SaveFileWrapper.h"
#include "foundation/storage/UserInfo.h"

#include <fstream>

namespace {

using SaveFileUtilsTest = StoreFixture;

TEST_F(SaveFileUtilsTest, UnreadableLocalUserDeletesTheWholeFile) {
    // The id is a number here while a user record holds text, so the file is valid JSON whose
    // local user cannot be converted.
    saveFile->SaveJson("localUser", nlohmann::json{{"userId", 12}});
    // A healthy second entry shows that nothing is salvaged from such a file.
    saveFile->Save("kTimesCompletedMetagame", 4);
    SaveFileUtils::VerifySaveFileIntegrityAndDeleteIfCorrupted();
    EXPECT_FALSE(saveFile->FileExists());
    EXPECT_TRUE(log.Contains("deleting the save file"));
    EXPECT_TRUE(log.Contains("Error: "));
}

TEST_F(SaveFileUtilsTest, FileThatIsNotJsonIsDeletedAndAGoodOneIsKept) {
    // Written straight to the path, since the text stops inside an object and saving a JSON value
    // could not produce it.
    std::ofstream(saveFile->FilePath()) << "{ torn";
    SaveFileUtils::VerifySaveFileIntegrityAndDeleteIfCorrupted();
    EXPECT_FALSE(saveFile->FileExists());

    saveFile->Save("localUser", UserInfo::CreateNew());
    SaveFileUtils::VerifySaveFileIntegrityAndDeleteIfCorrupted();
    EXPECT_TRUE(saveFile->FileExists());
    // Drops what the earlier checks logged, so the expectation below judges only the second pass
    // over the good file.
    log.Clear();
    SaveFileUtils::VerifySaveFileIntegrityAndDeleteIfCorrupted();
    EXPECT_FALSE(log.Contains("deleting"));
}

// A save file that cannot be read at all (here the read itself fails) may well be intact: the
// check keeps it and says so; only content that reads as broken is deleted.
TEST_F(SaveFileUtilsTest, ASaveFileThatCannotBeReadJustNowIsKept) {
    // A directory at the save file's path makes the read fail without relying on file permissions.
    std::filesystem::create_directories(saveFile->FilePath());
    std::ofstream(saveFile->FilePath() / "kept") << "x";
    SaveFileUtils::VerifySaveFileIntegrityAndDeleteIfCorrupted();
    EXPECT_TRUE(std::filesystem::exists(saveFile->FilePath() / "kept"));
    EXPECT_TRUE(log.Contains("The save file cannot be read just now; it is kept as it is. Error: "));
    EXPECT_FALSE(log.Contains("deleting the save file"));
}

TEST_F(SaveFileUtilsTest, IncrementStartsFromZeroAndLogsTheChange) {
    SaveFileUtils::IncrementSaveFileCount("kTimesShownSomething");
    // The default of -1 keeps a count that was never saved from passing.
    EXPECT_EQ(saveFile->Load<int>("kTimesShownSomething", -1), 1);
    EXPECT_TRUE(log.Contains("Current count of kTimesShownSomething is 0, updating to 1"));
}

TEST_F(SaveFileUtilsTest, DictionaryValueOnAMissingKeyMakesAOneEntryMap) {
    SaveFileUtils::SetSaveFileDictionaryValue<std::string, int>("kGameOfTheDayRecords", "2026-12-26", 2);
    auto map = SaveFileUtils::GetSaveFileDictionary<std::string, int>("kGameOfTheDayRecords");
    EXPECT_EQ(map, (std::map<std::string, int>{{"2026-12-26", 2}}));
}

TEST_F(SaveFileUtilsTest, MirrorGetsTheCurrentCountThenEachSavedOne) {
    saveFile->Save("kTimesCompletedMetagame", 2);
    // Has to follow the save and precede the subscription: it loads the stored 2, which the
    // subscriber then receives at once.
    LocalPersistence::SaveFileWrapper::InitValues();
    std::vector<int> seen;
    auto subscription =
        LocalPersistence::SaveFileWrapper::timesCompletedMetagame().Subscribe([&](const int& v) { seen.push_back(v); });
    SaveFileUtils::IncrementSaveFileCount("kTimesCompletedMetagame", &LocalPersistence::SaveFileWrapper::timesCompletedMetagame());
    // The mirror is reached through a static accessor and the callback refers to the local `seen`,
    // so the subscription must not outlast the test.
    subscription.Dispose();
    EXPECT_EQ(seen, (std::vector<int>{2, 3}));
    EXPECT_EQ(saveFile->Load<int>("kTimesCompletedMetagame", 0), 3);
}

TEST_F(SaveFileUtilsTest, UserInfoFormAndConversion) {
    UserInfo fresh = UserInfo::CreateNew();
    EXPECT_EQ(fresh.userId.size(), 36u);
    ASSERT_TRUE(fresh.createdDate);
    EXPECT_EQ(fresh.createdDate->size(), 19u);
    EXPECT_EQ((*fresh.createdDate)[10], 'T');
    nlohmann::json converted = UserInfo::WithUserId("abc");
    // An unset creation date is left out of the JSON rather than written as null, and reading back
    // without it gives an equal record.
    EXPECT_EQ(converted, (nlohmann::json{{"userId", "abc"}}));
    EXPECT_EQ(converted.get<UserInfo>(), UserInfo::WithUserId("abc"));
}

}  // namespace
