/*
 * Writes records through JsonLinesFile into temporary folders and reads the files back line by
 * line, covering plain appends, rotation and a place that cannot be written. Each test uses a
 * folder of its own name, so they do not see each other's files.
 */
#include "platform/jsonlines/JsonLinesFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace platform {
namespace {

std::filesystem::path FreshFolder(const char* name) {
    // The process id keeps runs at the same time apart.
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("jh-jsonl-" + std::to_string(getpid())) / name;
    std::filesystem::remove_all(folder);
    // The folder is removed but not created again, so the first Append has to create it.
    return folder;
}

std::vector<nlohmann::json> ReadLines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    // A line that is not complete JSON throws here and fails the test.
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}

TEST(JsonLinesFileTest, AppendsOneObjectPerLineAndCreatesTheFolder) {
    auto folder = FreshFolder("append");
    JsonLinesFile file(folder / "service.jsonl");
    file.Append({{"event", "a"}, {"n", 1}});
    // A raw newline would split this record in two; escaped, it stays on one line and comes back
    // unchanged.
    file.Append({{"event", "b\nwith newline"}});
    auto lines = ReadLines(file.path());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["event"], "a");
    EXPECT_EQ(lines[1]["event"], "b\nwith newline");
    EXPECT_EQ(file.failedWrites(), 0u);
}

TEST(JsonLinesFileTest, RotatesPastTheSizeLimitKeepingOneOlderFile) {
    auto folder = FreshFolder("rotate");
    JsonLinesFile file(folder / "service.jsonl", 200);
    // A line takes 41 bytes, or 42 from i = 10 on, so four fit into 200 and the fifth starts a new
    // file. After 20 records the current file holds 16 to 19 and the older one 12 to 15.
    for (int i = 0; i < 20; ++i) file.Append({{"i", i}, {"padding", std::string(20, 'x')}});
    auto current = ReadLines(file.path());
    auto older = ReadLines(folder / "service.jsonl.1");
    EXPECT_FALSE(current.empty());
    EXPECT_FALSE(older.empty());
    EXPECT_EQ(current.back()["i"], 19);
    EXPECT_LE(std::filesystem::file_size(file.path()), 200u);
}

TEST(JsonLinesFileTest, UnwritableLocationCountsFailuresWithoutThrowing) {
    // Folders cannot be created under /proc, so the file does not open and the record is counted
    // as failed.
    JsonLinesFile file("/proc/jollyhop-cannot-write/service.jsonl");
    EXPECT_NO_THROW(file.Append({{"x", 1}}));
    EXPECT_EQ(file.failedWrites(), 1u);
}

}  // namespace
}  // namespace platform
