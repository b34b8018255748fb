#include "engine/base/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

TEST(LogTest, SinksSeeLinesAtOrAboveTheMinimumLevel) {
    std::vector<std::string> lines;
    Log::SetConsoleEnabled(false);
    LogLevel previous = Log::MinimumLevel();
    Log::SetMinimumLevel(LogLevel::Warning);
    int id = Log::AddSink([&](LogLevel level, std::string_view message) {
        lines.push_back(std::string(Log::LevelName(level)) + ":" + std::string(message));
    });
    LogInfo("dropped");
    LogWarning("kept");
    LogError("also kept");
    Log::RemoveSink(id);
    LogError("after removal");
    Log::SetMinimumLevel(previous);
    Log::SetConsoleEnabled(true);
    EXPECT_EQ(lines, (std::vector<std::string>{"warning:kept", "error:also kept"}));
}

TEST(LogTest, ParsesLevelNames) {
    LogLevel level = LogLevel::Info;
    EXPECT_TRUE(Log::ParseLevel("debug", level));
    EXPECT_EQ(level, LogLevel::Debug);
    EXPECT_TRUE(Log::ParseLevel("error", level));
    EXPECT_EQ(level, LogLevel::Error);
    EXPECT_FALSE(Log::ParseLevel("loud", level));
    EXPECT_EQ(level, LogLevel::Error);
}

}  // namespace
}  // namespace engine
