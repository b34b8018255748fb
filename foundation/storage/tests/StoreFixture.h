/*
 * Gives tests real stores on disk, one folder per test. Construction hands raw pointers to the
 * static accessors and destruction takes them back, so only one fixture can be in use at a time
 * within a process.
 */
#pragma once

#include "engine/storage/PreferenceStore.h"
#include "engine/storage/SaveFileStore.h"
#include "engine/testing/LogCapture.h"
#include "foundation/storage/PlayerPrefsStore.h"
#include "foundation/storage/SaveFileUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

// A fresh preference store and save file in a scratch folder, installed behind the accessors.
class StoreFixture : public ::testing::Test {
protected:
    StoreFixture() {
        // The process id keeps test programs running side by side out of each other's folders.
        folder_ = std::filesystem::temp_directory_path() /
                  ("jh-foundation-storage-" + std::to_string(getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what a run that ended before its destructor may have left under a reused process
        // id.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        prefs = std::make_unique<engine::PreferenceStore>(folder_ / "prefs.sqlite");
        saveFile = std::make_unique<engine::SaveFileStore>(folder_ / "SaveFile.json");
        PlayerPrefsStore::UseStore(prefs.get());
        SaveFileUtils::UseStore(saveFile.get());
    }
    ~StoreFixture() override {
        // Detached before the resets below, or the accessors would keep dangling pointers.
        PlayerPrefsStore::UseStore(nullptr);
        SaveFileUtils::UseStore(nullptr);
        PlayerPrefsStore::SetSelectedLocaleSource({});
        prefs.reset();
        saveFile.reset();
        std::filesystem::remove_all(folder_);
    }

    engine::testing::LogCapture log;
    std::filesystem::path folder_;
    std::unique_ptr<engine::PreferenceStore> prefs;
    std::unique_ptr<engine::SaveFileStore> saveFile;
};
