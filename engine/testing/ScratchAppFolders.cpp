/*
 * Points the app's data and cache variables at a folder named after the process id before the
 * tests run, and puts the old values back afterwards. Registration happens while the
 * namespace-scope pointer is initialised, and GoogleTest then owns the environment and calls its
 * two hooks.
 */
#include "engine/testing/ScratchAppFolders.h"

#include <cstdlib>
#include <iostream>
#include <system_error>

#include <unistd.h>

namespace engine::testing {
namespace {

// Keeps an unset variable apart from one set to an empty value, so Restore can bring back either
// state.
std::optional<std::string> Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

void Restore(const char* name, const std::optional<std::string>& value) {
    if (value) {
        setenv(name, value->c_str(), 1);
    } else {
        unsetenv(name);
    }
}

// Linked into every test binary (an object library), so the environment is always registered.
[[maybe_unused]] ::testing::Environment* const kScratchAppFolders =
    ::testing::AddGlobalTestEnvironment(new ScratchAppFolders);

}  // namespace

void ScratchAppFolders::SetUp() {
    data_ = Variable("JH_DATA_DIR");
    cache_ = Variable("JH_CACHE_DIR");
    root_ = std::filesystem::temp_directory_path() / ("jh-test-folders-" + std::to_string(::getpid()));
    std::error_code error;
    // Process ids are reused, so a folder kept from an earlier run may be in the way.
    std::filesystem::remove_all(root_, error);
    setenv("JH_DATA_DIR", (root_ / "data").c_str(), 1);
    setenv("JH_CACHE_DIR", (root_ / "cache").c_str(), 1);
}

void ScratchAppFolders::TearDown() {
    Restore("JH_DATA_DIR", data_);
    Restore("JH_CACHE_DIR", cache_);
    if (std::getenv("JH_KEEP_TEST_FILES")) return;
    std::error_code error;
    std::filesystem::remove_all(root_, error);
    if (error) std::cerr << "ScratchAppFolders: cannot remove " << root_ << ": " << error.message() << "\n";
}

}  // namespace engine::testing
