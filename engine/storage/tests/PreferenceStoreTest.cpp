/*
 * Tests PreferenceStore as its callers see it: typed values with defaults, deletion, and what
 * happens when its SQLite file is damaged, cannot be made, is on a full disk or is written by two
 * threads. Most checks of what was kept close one store by ending its scope and open a second on
 * the same file, so that values come from disk and not from the first object. LogCapture shows
 * which recovery path was taken. The full-disk test runs its body through OnEveryFullableDisk,
 * once for each kind of disk the machine offers.
 */
#include "engine/storage/PreferenceStore.h"

#include "engine/storage/AtomicFile.h"
#include "engine/storage/tests/FullDiskVfs.h"
#include "engine/storage/tests/LogCapture.h"
#include "engine/storage/tests/TempFolder.h"
#include "engine/testing/SmallDisk.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iostream>
#include <thread>

namespace engine {
namespace {

using testing_support::LogCapture;
using testing_support::TempFolder;

TEST(PreferenceStoreTest, TypedValuesWithCallerDefaults) {
    TempFolder folder;
    PreferenceStore store(folder / "prefs.sqlite");

    EXPECT_EQ(store.GetInt("missing"), 0);
    EXPECT_EQ(store.GetFloat("missing"), 0.0f);
    EXPECT_EQ(store.GetString("missing"), "");
    EXPECT_EQ(store.GetInt("missing", 7), 7);
    EXPECT_EQ(store.GetString("missing", "fallback"), "fallback");
    EXPECT_FALSE(store.HasKey("missing"));

    // The smallest 32-bit int, written as a subtraction because 2147483648 does not fit an int
    // before the minus sign is applied.
    store.SetInt("saveSession", -2147483647 - 1);
    store.SetFloat("playerSeed", 0.1f);
    // The explicit length takes in the null byte: 7 characters of JSON, the null and 4 of "tail"
    // make 12. A store that handled values as C strings would return just the first 7.
    store.SetString("ParseCurrentUser", std::string("{\"a\":1}\0tail", 12));
    EXPECT_EQ(store.GetInt("saveSession"), -2147483647 - 1);
    // 0.1 has no exact binary form, so exact equality would fail if the value went through rounded
    // text.
    EXPECT_EQ(store.GetFloat("playerSeed"), 0.1f) << "a float reads back bit for bit";
    EXPECT_EQ(store.GetString("ParseCurrentUser"), std::string("{\"a\":1}\0tail", 12));

    // A key holding another type reads as the caller's default.
    EXPECT_EQ(store.GetInt("playerSeed", 5), 5);
    // Integers are not converted to floats on reading: the stored number is passed over and 2.5
    // comes back.
    EXPECT_EQ(store.GetFloat("saveSession", 2.5f), 2.5f);
    EXPECT_EQ(store.GetString("saveSession", "d"), "d");

    // Setting another type replaces the value.
    store.SetString("saveSession", "text now");
    EXPECT_EQ(store.GetString("saveSession"), "text now");
    EXPECT_EQ(store.GetInt("saveSession", 9), 9);
}

TEST(PreferenceStoreTest, KeysAreDataNeverSql) {
    TempFolder folder;
    PreferenceStore store(folder / "prefs.sqlite");
    // Pasted into a statement, this key would close the string literal and drop the table. It must
    // instead be stored and matched as plain text.
    const std::string hostile = "x'); DROP TABLE preferences; --";
    store.SetInt(hostile, 1);
    store.SetInt("CrashDetector:" + hostile, 2);
    EXPECT_EQ(store.GetInt(hostile), 1);
    store.DeleteKey(hostile);
    EXPECT_FALSE(store.HasKey(hostile));
    // The second key merely ends with the deleted one, so its survival shows that deletion matches
    // the whole key.
    EXPECT_EQ(store.GetInt("CrashDetector:" + hostile), 2);
}

TEST(PreferenceStoreTest, DeleteKeyAndDeleteAll) {
    TempFolder folder;
    PreferenceStore store(folder / "prefs.sqlite");
    store.SetInt("a", 1);
    store.SetString("b", "two");
    store.SetFloat("team.trova.lumo.frameViewportAdjustment.x", 0.5f);
    store.DeleteKey("a");
    // Deleting a key that does not exist must pass quietly.
    store.DeleteKey("never stored");
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_TRUE(store.HasKey("b"));
    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("b"));
    EXPECT_FALSE(store.HasKey("team.trova.lumo.frameViewportAdjustment.x"));
    // The store must still accept writes after being emptied.
    store.SetInt("a", 3);
    EXPECT_EQ(store.GetInt("a"), 3);
}

// Lists the stores that were moved aside in this folder. SQLite's -wal and -shm companions are
// skipped, so that one damaged store counts once even if they were moved along with it.
std::vector<std::filesystem::path> SetAside(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> aside;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (name.find(".corrupt-") != std::string::npos && name.find("-wal") == std::string::npos &&
            name.find("-shm") == std::string::npos) {
            aside.push_back(entry.path());
        }
    }
    return aside;
}

TEST(PreferenceStoreTest, AStoreThatCannotBeReadIsSetAsideAndReplaced) {
    // One way to ruin the file before the store opens it. The damage function gets the path and
    // may create whatever it likes there.
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> damage;
    };
    const Case cases[] = {
        {"not a database", [](const std::filesystem::path& file) { AtomicFile::WriteAll(file, std::string(8192, 'G')); }},
        {"truncated database",
         [](const std::filesystem::path& file) {
             {
                 // The inner scope closes the store before the file is cut. The 100 values of 2000
                 // bytes make about 200,000 bytes, so halving the file removes many pages while
                 // its header stays intact.
                 PreferenceStore store(file);
                 for (int i = 0; i < 100; ++i) store.SetString("key" + std::to_string(i), std::string(2000, 'v'));
             }
             std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
         }},
        {"a folder in its place", [](const std::filesystem::path& file) { std::filesystem::create_directories(file / "x"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        auto file = folder / "prefs.sqlite";
        c.damage(file);

        LogCapture log;
        {
            PreferenceStore store(file);
            EXPECT_TRUE(store.IsPersistent());
            // The caller's default of 1 shows that the replacement starts empty. Writing 0 next, a
            // value different from that default, lets the reopened store prove that it was saved.
            EXPECT_EQ(store.GetInt("saveSession", 1), 1);
            store.SetInt("saveSession", 0);
        }
        auto errors = log.Matching("error:PreferenceStore: '" + file.string() + "' cannot be read");
        ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(log.Lines());
        EXPECT_NE(errors[0].find("moved aside to"), std::string::npos);
        EXPECT_EQ(SetAside(folder.path()).size(), 1u) << "the damaged store is kept for inspection";

        // The fresh store is a real file that keeps what was written.
        PreferenceStore reopened(file);
        EXPECT_EQ(reopened.GetInt("saveSession", 1), 0);
        // The truncated case did hold key1 before the damage, so this also shows that old entries
        // are not carried into the new store.
        EXPECT_EQ(reopened.GetString("key1", "gone"), "gone");
        // Still one line after reopening: the replacement opens without another recovery.
        EXPECT_EQ(log.Matching("cannot be read").size(), 1u);
    }
}

TEST(PreferenceStoreTest, TheSetAsideFileKeepsTheDamagedBytes) {
    TempFolder folder;
    const std::string garbage(8192, 'G');
    AtomicFile::WriteAll(folder / "prefs.sqlite", garbage);
    LogCapture log;
    PreferenceStore store(folder / "prefs.sqlite");
    auto aside = SetAside(folder.path());
    ASSERT_EQ(aside.size(), 1u);
    // Compares contents and not just existence, so a recovery that emptied or rewrote the damaged
    // file would fail here.
    EXPECT_EQ(AtomicFile::ReadAll(aside[0]), garbage);
}

TEST(PreferenceStoreTest, AStoreThatCannotBeMadeRunsInMemoryWithoutCrashing) {
    TempFolder folder;
    // The store's parent is a regular file, so no database can be created below it and no damaged
    // one exists to move aside.
    std::ofstream(folder / "file") << "x";
    LogCapture log;
    PreferenceStore store(folder / "file" / "prefs.sqlite");
    EXPECT_FALSE(store.IsPersistent());
    store.SetString("k", "v");
    EXPECT_EQ(store.GetString("k"), "v");
    EXPECT_FALSE(log.Matching("kept in memory").empty()) << ::testing::PrintToString(log.Lines());
}

// A disk to fill: a small tmpfs where this process may mount one, else the fault-injecting SQLite
// file layer over a scratch folder. Each kind the machine offers runs.
struct FullableDisk {
    std::string kind;
    std::filesystem::path folder;
    // Makes the disk full or gives it space again. It refers to objects owned by
    // OnEveryFullableDisk, so it is valid only while the body runs.
    std::function<void(bool)> setFull;
};

// Calls the body once on the tmpfs, if one can be mounted, and once on the file layer in every
// case. A failed mount prints its reason and does not fail the test.
template <class Body>
void OnEveryFullableDisk(Body body) {
    std::string whyNot;
    // 1 << 20 is 1,048,576 bytes, small enough to fill quickly.
    if (auto disk = engine::testing::SmallDisk::Mount(1 << 20, whyNot)) {
        SCOPED_TRACE("a 1 MiB tmpfs");
        // std::function needs a copyable closure, which one owning the unique_ptr would not be.
        // The raw pointer stays valid because disk outlives the call.
        engine::testing::SmallDisk* raw = disk.get();
        body(FullableDisk{"tmpfs", disk->folder(), [raw](bool full) { full ? raw->Fill() : raw->Free(); }});
    } else {
        std::cout << "[ NOTE     ] no tmpfs (" << whyNot << "); the full disk is the fault-injecting file layer alone\n";
    }
    SCOPED_TRACE("the fault-injecting SQLite file layer");
    TempFolder folder;
    // Created after the tmpfs run, so that run uses SQLite's ordinary file layer and meets a
    // really full file system.
    testing_support::FullDiskVfs layer;
    body(FullableDisk{"file layer", folder.path(), [&layer](bool full) { layer.full = full; }});
}

// A healthy store on a full disk is no damaged store: the file is left exactly as it is, this run
// works on its values in memory (the backend account included, so no new one is made), and the
// next start with space again finds everything.
TEST(PreferenceStoreTest, AFullDiskLeavesTheFileAsItIsAndTheNextStartFindsEverything) {
    OnEveryFullableDisk([](const FullableDisk& disk) {
        const auto file = disk.folder / "preferences.sqlite";
        const std::string account = R"({"userId":"u-1","username":"anon"})";
        {
            PreferenceStore store(file);
            store.SetString("ParseCurrentUser", account);
            store.SetInt("saveSession", 0);
            store.SetFloat("playerSeed", 0.25f);
        }
        // Taken after the store has closed, so that the snapshot is of a file at rest.
        const auto before = AtomicFile::ReadAll(file);
        ASSERT_TRUE(before);
        disk.setFull(true);
        {
            LogCapture log;
            PreferenceStore store(file);
            EXPECT_FALSE(store.IsPersistent());
            EXPECT_EQ(store.GetString("ParseCurrentUser"), account);
            // 0 must come from the file, since a lost value would read as the default of 1.
            EXPECT_EQ(store.GetInt("saveSession", 1), 0);
            EXPECT_EQ(store.GetFloat("playerSeed"), 0.25f);
            store.SetString("selected-locale", "ja");
            EXPECT_EQ(store.GetString("selected-locale"), "ja");
            auto lines = log.Matching("error:PreferenceStore: '" + file.string() + "' is left as it is: the disk is full");
            ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(log.Lines());
            // The 3 are the account, saveSession and playerSeed written above.
            EXPECT_NE(lines[0].find("kept in memory for this run, starting from the 3 value(s) read from the file"),
                      std::string::npos)
                << lines[0];
            EXPECT_TRUE(log.Matching("moved aside").empty());
        }
        EXPECT_TRUE(SetAside(disk.folder).empty()) << disk.kind;
        // Checked once the in-memory store has been destroyed, so a write made during its shutdown
        // would be noticed too.
        EXPECT_EQ(AtomicFile::ReadAll(file), before) << disk.kind;

        disk.setFull(false);
        PreferenceStore store(file);
        EXPECT_TRUE(store.IsPersistent());
        EXPECT_EQ(store.GetString("ParseCurrentUser"), account);
        EXPECT_FALSE(store.HasKey("selected-locale")) << "what the full run changed lived in memory only";
        // With space available again, the store must take writes as well as reads.
        store.SetInt("saveSession", 1);
        EXPECT_EQ(store.GetInt("saveSession"), 1);
    });
}

TEST(PreferenceStoreTest, TwoThreadsWritingConcurrentlyLoseNothing) {
    TempFolder folder;
    auto file = folder / "prefs.sqlite";
    constexpr int kWrites = 150;
    {
        PreferenceStore store(file);
        // Each thread makes 300 writes, 150 to keys of its own and 150 to the shared one, all
        // through the same store object.
        auto writer = [&](const std::string& prefix) {
            for (int i = 0; i < kWrites; ++i) {
                store.SetInt(prefix + std::to_string(i), i);
                // A shared key written by both: its last value must be one of theirs, whole.
                store.SetString("shared", prefix + std::to_string(i));
            }
        };
        std::thread first(writer, "first.");
        std::thread second(writer, "second.");
        // Both threads must end before the scope closes the store they use.
        first.join();
        second.join();
    }
    PreferenceStore reopened(file);
    for (int i = 0; i < kWrites; ++i) {
        // -1 is outside the stored range of 0 to 149, so a lost write cannot pass for a stored
        // value.
        ASSERT_EQ(reopened.GetInt("first." + std::to_string(i), -1), i);
        ASSERT_EQ(reopened.GetInt("second." + std::to_string(i), -1), i);
    }
    std::string shared = reopened.GetString("shared");
    // Each thread writes in rising order, so whichever write came last overall must be some
    // thread's final one: "first.149" or "second.149".
    EXPECT_TRUE(shared == "first." + std::to_string(kWrites - 1) || shared == "second." + std::to_string(kWrites - 1))
        << shared;
}

}  // namespace
}  // namespace engine
