#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace engine::testing {

// Every test binary's process keeps the app's data and cache folders (JH_DATA_DIR, JH_CACHE_DIR)
// in a scratch folder of its own, removed when the tests end (kept with JH_KEEP_TEST_FILES set),
// so that no test reads or overwrites the player's preferences, sessions or analytics. A test
// may still point the variables elsewhere; the process's original values come back at the end.
class ScratchAppFolders final : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;

    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path root_;
    std::optional<std::string> data_;
    std::optional<std::string> cache_;
};

}  // namespace engine::testing
