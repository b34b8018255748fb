/*
 * Feeds damaged, cut and oversized replies to every operation's builder and checks that each is
 * either built or refused as a whole. The sample replies are the seeds: the first test proves that
 * they build, and later tests edit or truncate them. Fuzz::Feed holds the shared rule, comparing
 * the entity store before and after a refused reply. The store is shared by all feeds of one Fuzz
 * object, so it fills up as a test runs.
 */
#include "ClientFixture.h"
#include "SampleReplies.h"

#include <gtest/gtest.h>

#include <functional>

namespace Codegen {
namespace {

using platform::graphql::Json;
using platform::graphql::Response;

// Every place of a JSON tree, as a function that edits that place in a copy.
void CollectPlaces(const Json& value, std::vector<Json::json_pointer>& places, const Json::json_pointer& at) {
    // A parent is recorded before its children, and the root comes first as the empty pointer.
    // {"a":[1,2]} gives "", "/a", "/a/0" and "/a/1".
    places.push_back(at);
    if (value.is_object()) {
        for (const auto& [key, child] : value.items()) CollectPlaces(child, places, at / key);
    } else if (value.is_array()) {
        for (size_t i = 0; i < value.size(); ++i) CollectPlaces(value[i], places, at / i);
    }
}

// Takes its services from ClientFixture but calls the builders directly, without the connection.
struct Fuzz : testing::ClientFixture {
    // Feeds one reply and checks what must hold for any reply: no crash, and when reading it
    // failed, exactly one client error and a store left as it was.
    void Feed(const std::string& operation, const Response& response, const std::string& what) {
        // Taken before the builder runs; the checks below compare the store with this snapshot.
        platform::graphql::EntityStoreSnapshot before = services->EntityStore->CurrentSnapshot();
        BuildOutcome outcome = services->BuildersByOperation.at(operation)(response);
        ++fed;
        // Data may come together with client errors, for instance when only "errors" was damaged,
        // so nothing more is required of such a reply.
        if (outcome.HasData) return;
        // A present "data" that is not null (an object, or a malformed value of another kind)
        // must either build or give one client error.
        const Json* data = nullptr;
        // The kind is checked first because find works by key only on an object.
        if (response.Body && response.Body->is_object()) {
            auto it = response.Body->find("data");
            if (it != response.Body->end() && !it->is_null()) data = &*it;
        }
        // Reading failed if the transport did, the root is no object, or a non-null "data" gave no
        // data. A reply with only "errors" is none of these and may rightly carry zero or several
        // client errors.
        bool failedReading = response.Exception || (response.Body && !response.Body->is_object()) || data != nullptr;
        if (!failedReading) return;
        // Stops here when there are no errors, since the next lines read through the optional.
        ASSERT_TRUE(outcome.Errors.has_value()) << operation << ": " << what;
        EXPECT_EQ(outcome.Errors->size(), 1u) << operation << ": " << what;
        EXPECT_FALSE(outcome.Errors->front().Message.empty()) << operation << ": " << what;
        EXPECT_TRUE(services->EntityStore->CurrentSnapshot().HoldsSameEntitiesAs(before)) << operation << ": " << what;
        // The version is compared as well as the contents: publishing an identical set of entities
        // would advance it and go unnoticed by the line above.
        EXPECT_EQ(services->EntityStore->CurrentSnapshot().Version(), before.Version()) << operation << ": " << what;
    }
    size_t fed = 0;
};

Response WithBody(Json body) {
    Response response;
    response.Body = std::move(body);
    return response;
}

TEST(BuilderFuzzTest, EverySampleReplyBuildsWithoutErrors) {
    Fuzz f;
    auto samples = testing::SampleReplies();
    // The size check, together with at() below, which throws for an unknown name, means that every
    // operation has a sample.
    ASSERT_EQ(samples.size(), f.services->BuildersByOperation.size());
    for (const auto& [operation, text] : samples) {
        BuildOutcome outcome = f.services->BuildersByOperation.at(operation)(WithBody(platform::graphql::ParseJson(text)));
        EXPECT_TRUE(outcome.HasData) << operation << ": " << (outcome.Errors ? outcome.Errors->front().Message : "");
        EXPECT_FALSE(outcome.Errors.has_value()) << operation;
    }
}

TEST(BuilderFuzzTest, RetypedAndRemovedValuesGiveClientErrorsNeverACrash) {
    // Covers each JSON kind, plus a number far outside 32 bits, a list holding a null, and objects
    // that look like entities with an unknown kind, a known kind or a numeric id.
    const Json replacements[] = {Json(), Json(7), Json(2.5), Json(-1e300), Json("x"), Json(true), Json::array(), Json::object(),
                                 Json::array({Json()}), Json{{"__typename", "Viewer"}, {"id", "z"}},
                                 Json{{"__typename", "GameSession"}, {"id", "z"}}, Json{{"__typename", "User"}, {"id", 5}}};
    Fuzz f;
    for (const auto& [operation, text] : testing::SampleReplies()) {
        Json reply = platform::graphql::ParseJson(text);
        std::vector<Json::json_pointer> places;
        CollectPlaces(reply, places, Json::json_pointer());
        for (const auto& place : places) {
            for (const auto& replacement : replacements) {
                // Each edit starts from a fresh copy, so a reply differs from its sample in one
                // place only.
                Json edited = reply;
                edited[place] = replacement;
                f.Feed(operation, WithBody(edited), place.to_string() + " = " + replacement.dump());
            }
            // The root has no parent to be removed from.
            if (!place.empty()) {
                Json removed = reply;
                // Object members are erased by key and list elements by position: for "/a/1" the
                // parent is "/a" and the element is begin() + 1.
                removed[place.parent_pointer()].erase(removed[place.parent_pointer()].is_object()
                                                          ? removed[place.parent_pointer()].find(place.back())
                                                          : removed[place.parent_pointer()].begin() + std::stoul(place.back()));
                f.Feed(operation, WithBody(removed), place.to_string() + " removed");
            }
        }
    }
    // Guards against a test that passes because the samples yielded few or no places.
    EXPECT_GT(f.fed, 1000u);
}

TEST(BuilderFuzzTest, TruncatedRepliesArriveAsTransportFailures) {
    Fuzz f;
    for (const auto& [operation, text] : testing::SampleReplies()) {
        // Steps of 7 keep the run short, and the full length is not reached. Cuts that do not
        // parse become a transport exception, as a connection would report them.
        for (size_t length = 0; length < text.size(); length += 7) {
            Response response;
            try {
                response.Body = platform::graphql::ParseJson(text.substr(0, length));
            } catch (...) {
                response.Exception = std::current_exception();
            }
            f.Feed(operation, response, "first " + std::to_string(length) + " bytes");
        }
    }
}

TEST(BuilderFuzzTest, OversizedRepliesAreReadOrRefusedWhole) {
    Fuzz f;
    // 1 << 20 is 1,048,576 characters, used below as a single field value.
    std::string longText(1 << 20, 'x');
    std::string edges;
    // 2000 edges share 50 session ids, since i % 50 gives S0 for 0, 50, 100 and so on; the builder
    // meets each session 40 times.
    for (int i = 0; i < 2000; ++i) {
        edges += (i ? "," : "") + std::string(R"({"__typename":"GameSessionEdge","node":)") + testing::TileSession("S" + std::to_string(i % 50)) + "}";
    }
    Json many = platform::graphql::ParseJson(R"({"data":{"best":{"__typename":"GameSessionConnection","edges":[)" + edges + "]}}}");
    BuildOutcome outcome = f.services->BuildersByOperation.at("GetUserBestLevelSession")(WithBody(many));
    EXPECT_TRUE(outcome.HasData);

    Json huge = platform::graphql::ParseJson(testing::SampleReplies().at("GetEngagedUsers"));
    huge["data"]["getEngagedUsers"][0]["userId"] = longText;
    EXPECT_TRUE(f.services->BuildersByOperation.at("GetEngagedUsers")(WithBody(huge)).HasData);
    huge["data"]["getEngagedUsers"][0]["numberOfRecordings"] = 1e12;  // beyond 32 bits
    f.Feed("GetEngagedUsers", WithBody(huge), "overflowing count");

    // 100,000 nested lists may be refused by the parser or by the builder. Either way Feed expects
    // one client error and an unchanged store.
    Response deep;
    try {
        deep.Body = platform::graphql::ParseJson(R"({"data":{"best":)" + std::string(100000, '[') + std::string(100000, ']') + "}}");
    } catch (...) {
        deep.Exception = std::current_exception();
    }
    f.Feed("GetUserBestLevelSession", deep, "deep nesting");
}

}  // namespace
}  // namespace Codegen
