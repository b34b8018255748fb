/*
 * Runs the file log against a real file: no output before initialisation, and afterwards the line
 * without the application key.
 */
#include "platform/remotelog/JsonLinesRemoteLog.h"

#include <gtest/gtest.h>

#include <fstream>

namespace platform {
namespace {

TEST(JsonLinesRemoteLogTest, WritesOnlyOnceInitialisedAndNeverTheKey) {
    auto file = std::filesystem::temp_directory_path() / ("jh-remotelog-" + std::to_string(getpid())) / "remote-log.jsonl";
    // A leftover folder from an earlier process with the same id would make the existence check
    // below fail.
    std::filesystem::remove_all(file.parent_path());
    JsonLinesRemoteLog log(file);
    log.Log(RemoteLogLevel::Debug, "BounceBazaar", "before init");
    // A dropped line must not even create the file.
    EXPECT_FALSE(std::filesystem::exists(file));
    log.Initialize("secret-app-key");
    log.Log(RemoteLogLevel::Error, "BounceBazaar", "after init");
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\"after init\""), std::string::npos);
    EXPECT_NE(text.find("\"error\""), std::string::npos);
    EXPECT_EQ(text.find("before init"), std::string::npos);
    EXPECT_EQ(text.find("secret-app-key"), std::string::npos);
}

}  // namespace
}  // namespace platform
