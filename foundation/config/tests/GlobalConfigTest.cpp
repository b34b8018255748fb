/*
 * Checks the config loader against scratch files and against the configurations that ship with the
 * app. ScratchAssets redirects the assets folder through an environment variable for as long as it
 * lives, then restores the old value. The config cache outlives each test, so every scratch config
 * has a name of its own; a reused name could be answered from the cache without reading the file.
 */
#include "foundation/config/BuildInfo.h"
#include "foundation/config/GlobalConfig.h"

#include "engine/testing/LogCapture.h"
#include "foundation/config/PlatformUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// Points the streaming assets at a scratch folder with the given config files.
class ScratchAssets {
public:
    ScratchAssets() {
        // The process id keeps test processes running at the same time out of each other's folder.
        folder_ = std::filesystem::temp_directory_path() / ("jh-assets-" + std::to_string(getpid()));
        // Clears what an earlier run with the same process id may have left.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_ / "config");
        const char* old = std::getenv("JH_ASSETS_DIR");
        // Copied because setenv may invalidate the pointer that getenv returned.
        if (old) previous_ = old;
        setenv("JH_ASSETS_DIR", folder_.c_str(), 1);
    }
    ~ScratchAssets() {
        if (previous_.empty()) {
            unsetenv("JH_ASSETS_DIR");
        } else {
            setenv("JH_ASSETS_DIR", previous_.c_str(), 1);
        }
        std::filesystem::remove_all(folder_);
    }
    // The temporary stream is destroyed at the end of the statement, so the text is flushed and
    // closed before a load reads it.
    void Write(const std::string& name, const std::string& text) { std::ofstream(folder_ / "config" / name) << text; }

private:
    std::filesystem::path folder_;
    std::string previous_;
};

TEST(GlobalConfigTest, LoadsOnceByNameAndLogsTheLoadLine) {
    ScratchAssets assets;
    assets.Write("TestOnceGlobalConfig.json", R"({"parseGraphQLEndpoint": "http://127.0.0.1:9/graphql",
                                                  "analyticsToken": "tok-secret", "hideDevButton": true})");
    engine::testing::LogCapture log;
    GlobalConfig& first = GlobalConfig::LoadConfig("TestOnceGlobalConfig");
    GlobalConfig& second = GlobalConfig::LoadConfig("TestOnceGlobalConfig");
    // Equal addresses show that the second call returned the cached object, not an equal copy.
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(first.parseGraphQLEndpoint, "http://127.0.0.1:9/graphql");
    EXPECT_TRUE(first.hideDevButton);
    EXPECT_FALSE(first.skipCostumeSetup) << "absent fields keep their defaults";
    // The load line reaches the log only in editor builds, and there once for two calls, since a
    // cache hit returns before logging.
    EXPECT_EQ(log.Count("Loaded config TestOnceGlobalConfig"), PlatformUtils::isEditor ? 1 : 0);
    EXPECT_FALSE(log.Contains("tok-secret"));
}

TEST(GlobalConfigTest, MissingOrBrokenConfigFailsEveryTimeWithoutCaching) {
    ScratchAssets assets;
    assets.Write("TestBrokenGlobalConfig.json", "{ not json");
    assets.Write("TestWrongTypeGlobalConfig.json", R"({"hideDevButton": "yes", "analyticsToken": "tok-secret"})");
    engine::testing::LogCapture log;
    // One name for each way to fail: no file, text that is not JSON, and a field of the wrong
    // type. The second attempt shows that the first failure was not remembered.
    for (const char* name : {"TestMissingGlobalConfig", "TestBrokenGlobalConfig", "TestWrongTypeGlobalConfig"}) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                GlobalConfig::LoadConfig(name);
                // FAIL returns from the test rather than throwing, so the catch below cannot
                // swallow it.
                FAIL() << name << " loaded";
            } catch (const std::runtime_error& error) {
                EXPECT_EQ(std::string(error.what()), std::string("Unable to load config ") + name + ".");
            }
        }
        EXPECT_EQ(GlobalConfig::cache().count(name), 0u);
    }
    // The wrong-type file holds the token, so this covers the logged error message as well.
    EXPECT_FALSE(log.Contains("tok-secret"));
}

TEST(GlobalConfigTest, ShippedConfigurationsLoadAndSessionSavingStaysOff) {
    // No ScratchAssets here, so these names are read from the assets folder configured outside the
    // test.
    for (const char* name : {"ProductionGlobalConfig", "StagingGlobalConfig", "AppleDemoGlobalConfig"}) {
        EXPECT_NO_THROW(GlobalConfig::LoadConfig(name)) << name;
    }
    EXPECT_EQ(&GlobalConfig::instance(), &GlobalConfig::production());
    EXPECT_FALSE(GlobalConfig::enableSessionSaving);
    EXPECT_TRUE(BuildInfo::Load().has_value());
}

}  // namespace
