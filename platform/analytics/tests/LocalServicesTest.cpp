/*
 * Runs the JSON-lines services against real files in a temporary folder and reads the files back
 * to check what was written. Files are read while the service objects are still alive, so the
 * tests also require each line to be in the file by the time its call returns.
 */
#include "platform/analytics/JsonLinesAttribution.h"
#include "platform/analytics/JsonLinesEngagement.h"
#include "platform/analytics/JsonLinesProductAnalytics.h"

#include <gtest/gtest.h>

#include <fstream>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// Gives each test its own folder path and removes the folder before and after. SetUp does not
// create it, so the tests rely on the services to make the parent folder of their file.
class LocalServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep test processes running at the same time out of
        // each other's files.
        folder = fs::temp_directory_path() /
                 ("jh-services-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Lines left by an earlier run with the same process id would upset the line counts.
        fs::remove_all(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // A missing file gives an empty list; a blank or malformed line makes parse throw, which fails
    // the test.
    static std::vector<nlohmann::json> Lines(const fs::path& file) {
        std::vector<nlohmann::json> lines;
        std::ifstream in(file);
        std::string line;
        while (std::getline(in, line)) lines.push_back(nlohmann::json::parse(line));
        return lines;
    }
    static std::string Text(const fs::path& file) {
        std::ifstream in(file);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path folder;
};

TEST_F(LocalServicesTest, ProductAnalyticsAttachesItsPropertiesIntoTheCallersObjectAndWritesNoToken) {
    platform::JsonLinesProductAnalytics product(folder / "product-analytics.jsonl");
    EXPECT_FALSE(product.IsInitialized());
    product.Initialize("tok-never-written");
    EXPECT_TRUE(product.IsInitialized());
    product.SetTimeSource([] { return 1700000123.5; });
    // level is registered as 1 and sent as 7 below, to show which of the two wins.
    product.RegisterSuperProperties({{"bundle_id", "team.trova.x"}, {"level", 1}});

    Json props = {{"level", 7}, {"duration", 3}};
    product.Track("app_session", &props);
    EXPECT_EQ(props["level"], 7) << "the event's own value wins";
    EXPECT_EQ(props["bundle_id"], "team.trova.x");
    EXPECT_EQ(props["distinct_id"], product.DistinctId());
    // The fraction .5 is exact in binary, so comparing doubles for equality works here.
    EXPECT_EQ(props["time"], 1700000123.5);
    EXPECT_EQ(props["$os"], "Linux");
    EXPECT_FALSE(props.contains("token"));

    product.Track("bare", nullptr);
    Json people = {{"is_dev", false}};
    product.PeopleSetOnce(people);
    EXPECT_EQ(people["$os"], "Linux");
    // Read before Identify and Reset replace the id; the alias record must carry this one.
    std::string before = product.DistinctId();
    product.Alias("user-1");
    product.Identify("user-1");
    product.Reset();
    EXPECT_NE(product.DistinctId(), "user-1");
    EXPECT_TRUE(product.superProperties().empty());

    auto lines = Lines(folder / "product-analytics.jsonl");
    // Two track records, then people_set_once, alias, identify and reset. Initialize,
    // SetTimeSource and RegisterSuperProperties write nothing.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0]["type"], "track");
    EXPECT_EQ(lines[0]["event"], "app_session");
    EXPECT_EQ(lines[0]["properties"]["duration"], 3);
    EXPECT_EQ(lines[1]["properties"]["bundle_id"], "team.trova.x") << "a bare event gets the attached properties";
    EXPECT_EQ(lines[2]["type"], "people_set_once");
    EXPECT_EQ(lines[3]["type"], "alias");
    EXPECT_EQ(lines[3]["distinct_id"], before);
    EXPECT_EQ(lines[4]["type"], "identify");
    EXPECT_EQ(lines[5]["type"], "reset");
    // Searching the raw text finds the token under any key, not just an expected one.
    EXPECT_EQ(Text(folder / "product-analytics.jsonl").find("tok-never-written"), std::string::npos);
}

TEST_F(LocalServicesTest, EngagementAndAttributionWriteOneLinePerCall) {
    platform::JsonLinesEngagement engagement(folder / "engagement.jsonl");
    engagement.LogCustomEvent("bare");
    engagement.LogCustomEvent("with", {{"a", "1"}});
    engagement.SetCustomUserAttribute("is_dev", "false");
    engagement.ChangeUser("user-1");
    engagement.SetEmail("p@example.test");
    auto lines = Lines(folder / "engagement.jsonl");
    ASSERT_EQ(lines.size(), 5u);
    // The key must be absent, not merely empty, for an event logged without properties.
    EXPECT_FALSE(lines[0].contains("properties"));
    EXPECT_EQ(lines[1]["properties"]["a"], "1");
    EXPECT_EQ(lines[2]["key"], "is_dev");
    EXPECT_EQ(lines[3]["user_id"], "user-1");
    EXPECT_EQ(lines[4]["email"], "p@example.test");

    platform::JsonLinesAttribution attribution(folder / "attribution.jsonl");
    attribution.TrackEvent("ACTIVATION");
    auto events = Lines(folder / "attribution.jsonl");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["event"], "ACTIVATION");
}

}  // namespace
