/*
 * Checks how catalogue JSON becomes entries with full file locations, how bad paths and sizes are
 * refused, and how a key resolves to itself and its dependencies. The tests give Parse a text and
 * a base folder and look at the result through Find and Resolve. A bad file spoils just its own
 * entry, which keeps the reason and throws on Resolve, whereas text that is no catalogue throws
 * from Parse at once.
 */
#include "engine/content/ContentCatalog.h"

#include "engine/content/ContentException.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(ContentCatalogTest, ParsesEntriesWithTheirLocations) {
    auto catalog = ContentCatalog::Parse(R"({
        "location": "https://BucketPath/Environment/content/",
        "entries": {
            "PartyLanding": {"scene": "PartyLanding", "dependencies": ["Shared"],
                             "files": [{"path": "landing/scene.json", "size": 10}]},
            "Shared": {"files": [{"path": "shared/a.bin", "size": 0, "location": "file:///opt/a.bin"}]},
            "Click": {"type": "audio", "files": []}
        }})",
                                         "/catalogs");
    const ContentEntry* landing = catalog.Find("PartyLanding");
    ASSERT_NE(landing, nullptr);
    EXPECT_EQ(landing->type, "scene");
    EXPECT_EQ(landing->scene, "PartyLanding");
    ASSERT_EQ(landing->files.size(), 1u);
    // The catalogue location ends in a slash, so the path follows without a second one. A file's
    // own location, as in Shared, replaces the joined one.
    EXPECT_EQ(landing->files[0].location, "https://BucketPath/Environment/content/landing/scene.json");
    EXPECT_EQ(landing->files[0].size, 10);
    EXPECT_EQ(catalog.Find("Shared")->files[0].location, "file:///opt/a.bin");
    // Without an explicit type, a scene field makes the entry a scene and its absence makes it an
    // asset; Click keeps the type it states.
    EXPECT_EQ(catalog.Find("Shared")->type, "asset");
    EXPECT_EQ(catalog.Find("Click")->type, "audio");
    EXPECT_EQ(catalog.Find("Missing"), nullptr);

    auto local = ContentCatalog::Parse(R"({"location": "files", "entries": {"A": {"files": [{"path": "a", "size": 1}]}}})",
                                       "/opt/jollyhop/assets/content");
    // A relative location starts from the base folder given to Parse, and the missing slash before
    // the path is added.
    EXPECT_EQ(local.Find("A")->files[0].location, "/opt/jollyhop/assets/content/files/a");
}

TEST(ContentCatalogTest, EntriesWhosePathsLeaveTheCacheAreRefused) {
    struct Case {
        const char* name;
        const char* file;
        const char* reason;
    };
    // Paths are judged part by part as written: "./a" and "a//b" would stay inside the folder and
    // are refused all the same. A size must be present, whole and not negative; zero is accepted,
    // as the first test shows.
    const Case cases[] = {
        {"absolute", R"({"path": "/etc/passwd", "size": 1})", "leaves the cache folder"},
        {"parent", R"({"path": "../outside", "size": 1})", "leaves the cache folder"},
        {"parent inside", R"({"path": "a/../../outside", "size": 1})", "leaves the cache folder"},
        {"dot", R"({"path": "./a", "size": 1})", "leaves the cache folder"},
        {"empty part", R"({"path": "a//b", "size": 1})", "leaves the cache folder"},
        {"backslash", R"({"path": "a\\..\\..\\b", "size": 1})", "leaves the cache folder"},
        {"empty", R"({"path": "", "size": 1})", "leaves the cache folder"},
        {"no path", R"({"size": 1})", "has no path"},
        {"negative size", R"({"path": "a", "size": -1})", "no size"},
        {"fractional size", R"({"path": "a", "size": 1.5})", "no size"},
        {"missing size", R"({"path": "a"})", "no size"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string json = std::string(R"({"location": "http://h", "entries": {"Good": {"files": []}, "Bad": {"files": [)") +
                           c.file + "]}}}";
        auto catalog = ContentCatalog::Parse(json, "/");
        ASSERT_NE(catalog.Find("Bad"), nullptr);
        EXPECT_NE(catalog.Find("Bad")->error.find(c.reason), std::string::npos) << catalog.Find("Bad")->error;
        try {
            catalog.Resolve("Bad");
            FAIL() << "expected ContentException";
        } catch (const ContentException& error) {
            EXPECT_NE(std::string(error.what()).find("'Bad' is refused"), std::string::npos) << error.what();
        }
        // Good lists no dependencies, so it resolves to itself alone.
        EXPECT_EQ(catalog.Resolve("Good").size(), 1u) << "other entries stay usable";
    }
}

TEST(ContentCatalogTest, ResolvesDependenciesOnceEachAndNamesAMissingOne) {
    auto catalog = ContentCatalog::Parse(R"({"entries": {
        "A": {"dependencies": ["B", "C"]}, "B": {"dependencies": ["C", "A"]}, "C": {},
        "D": {"dependencies": ["Gone"]}}})",
                                         "/");
    std::vector<std::string> keys;
    for (const ContentEntry* entry : catalog.Resolve("A")) keys.push_back(entry->key);
    // C is reached through both A and B, and B leads back to A. Each still appears once, the
    // requested key first, so a cycle ends instead of looping.
    EXPECT_EQ(keys, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_THROW(catalog.Resolve("Nope"), ContentException);
    try {
        catalog.Resolve("D");
        FAIL() << "expected ContentException";
    } catch (const ContentException& error) {
        EXPECT_STREQ(error.what(), "unknown content key 'Gone' (a dependency of 'D')");
    }
}

TEST(ContentCatalogTest, TextThatIsNoCatalogueIsAnError) {
    // Empty text, a wrong root, wrongly typed fields and cut-off JSON all have to surface as
    // ContentException, so a caller has one type to catch.
    for (const char* text : {"", "[]", "{\"entries\": []}", "{\"location\": 5}", "{\"entries\": {"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(ContentCatalog::Parse(text, "/"), ContentException);
    }
    EXPECT_THROW(ContentCatalog::LoadFromFile("/nonexistent/catalog.json"), ContentException);
}

}  // namespace
}  // namespace engine
