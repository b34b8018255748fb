// The bench's backend buttons against the test backend (testbackend/start): the shared log-in,
// the user line at the next start, the personal best before and after a session the bench made,
// a picked file uploaded with its link on the clipboard, and the log-out.
#include "tools/bench/tests/BenchFixture.h"

#include "backend/gateway/testing/TestBackend.h"
#include "engine/render/Clipboard.h"

#include <regex>

namespace Fizzmoor::Common::testing {
namespace {

// Connects the fixture's gateway to the test backend and leaves no fault behind for the next test.
class ParseDevBackendTest : public BenchFixture {
protected:
    void SetUp() override {
        // The base comes first: ConnectGateway takes the stores it creates.
        BenchFixture::SetUp();
        backend = TestBackend::Locate();
        JH_SKIP_UNLESS_TEST_BACKEND(backend);
        backend.ConnectGateway(preferences.get(), protectedStorage.get());
    }
    void TearDown() override {
        // TearDown also runs after a skipped SetUp, when there is no backend to clear. Otherwise a
        // fault left by a test that ended early would hit the next one.
        if (backend.found()) backend.ClearFaults();
        BenchFixture::TearDown();
    }
    TestBackend backend;
};

TEST_F(ParseDevBackendTest, LogInSessionBestScoreUploadAndLogOut) {
    ParseDevSceneController& controller = Open();
    EXPECT_EQ(Panel(), "Not logged in.\n");
    // Two presses while the first is pending share one log-in.
    controller.LoginAnonymouslyButtonPressed();
    controller.LoginAnonymouslyButtonPressed();
    ASSERT_TRUE(Until([&] {
        const std::string text = Panel();
        size_t count = 0;
        // Counts the lines: one shared log-in must still answer both presses, so waiting for the
        // text once would end too early.
        for (size_t at = text.find("Logged In with graphQL."); at != std::string::npos; at = text.find("Logged In with graphQL.", at + 1)) ++count;
        return count == 2;
    })) << Panel();
    const std::string userId = *ParseGraphQLManager::instance()->currentUser()->userId;
    // The same id twice shows that the presses got the same user.
    EXPECT_EQ(Panel(), "Not logged in.\nLogged In with graphQL. ID = " + userId + ".\nLogged In with graphQL. ID = " + userId + ".\n");

    // A game this run alone plays: no session yet gives 0.
    controller.activityId = "benchGame" + std::to_string(::getpid());
    controller.GetPersonalBestButtonDidPressed();
    ASSERT_TRUE(UntilPanelHas("Best score of " + controller.activityId + ": 0\n")) << Panel();

    controller.CreateSessionButtonDidPressed();
    ASSERT_TRUE(UntilPanelHas("Success to create session.\n")) << Panel();
    // The reply is printed as JSON after the success line, so the closing brace marks it as
    // complete.
    ASSERT_TRUE(Until([&] { return Panel().ends_with("}\n"); })) << Panel();
    // 27 is the length of the success line with its line break, so the rest is the JSON.
    const std::string created = Panel().substr(Panel().find("Success to create session.\n") + 27);
    const auto data = nlohmann::json::parse(created);
    const auto& session = data["createGameSession"]["gameSession"];
    EXPECT_EQ(session["gameId"], controller.activityId);
    EXPECT_EQ(session["createdBy"]["objectId"], userId);
    EXPECT_TRUE(std::regex_match(session["localId"].get<std::string>(), std::regex("[A-Za-z0-9]{10}")));
    EXPECT_EQ(session["hasVideo"], false);
    const double score = session["score"].get<double>();
    EXPECT_GE(score, 0.0);
    EXPECT_LT(score, 100.0);
    // Together with the two bounds above: a whole number from 0 to 99.
    EXPECT_EQ(score, static_cast<int>(score));
    EXPECT_NE(created.find("\n  \"createGameSession\""), std::string::npos) << "indented";

    controller.GetPersonalBestButtonDidPressed();
    // The session just made is the only one of this game, so its score is the best.
    ASSERT_TRUE(UntilPanelHas(fmt::format("Best score of {0}: {1}\n", controller.activityId, score))) << Panel();

    const fs::path file = dir / "bench-upload.png";
    WriteFile(file, "not really a picture");
    // The scripted picker answers inside the press, so the path has to be there first.
    picker->answer = file.string();
    controller.UploadFileButtonPressed();
    ASSERT_TRUE(UntilPanelHas("(Link copied to clipboard)\n")) << Panel();
    std::smatch link;
    // link keeps iterators into this string, so it needs a named copy that outlives the matches.
    const std::string text = Panel();
    // The group takes the link without the sentence's full stop: \S+ runs over it and steps back
    // for the literal one.
    ASSERT_TRUE(std::regex_search(text, link, std::regex("Uploaded file with graphQL: (\\S+)\\.\n\\(Link copied to clipboard\\)\n")));
    ASSERT_TRUE(Until([&] { return engine::Clipboard::Text() == link[1].str(); }));

    controller.LogoutButtonPressed();
    ASSERT_TRUE(UntilPanelHas("Logged out.\n")) << Panel();
    EXPECT_FALSE(ParseGraphQLManager::instance()->currentUser());
}

TEST_F(ParseDevBackendTest, TheNextStartShowsTheStoredUser) {
    Open();
    bench->LoginAnonymouslyButtonPressed();
    ASSERT_TRUE(UntilPanelHas("Logged In with graphQL.")) << Panel();
    const auto user = ParseGraphQLManager::instance()->currentUser();
    // Only the engine and its scene go; the stores and the gateway's set-up stay, so the next Open
    // acts as a new start for the same user.
    test.reset();
    Open();
    EXPECT_EQ(Panel(), "Current user ID = " + user->userId.value_or("") + ". Name = " + user->username.value_or("") + ".\n");
}

// A reply with GraphQL errors is a failure, also when it carries data; so is a server error.
TEST_F(ParseDevBackendTest, ErrorRepliesAreFailuresNotSuccesses) {
    ParseDevSceneController& controller = Open();
    controller.LoginAnonymouslyButtonPressed();
    ASSERT_TRUE(UntilPanelHas("Logged In with graphQL.")) << Panel();
    // A backend operation, the fault to inject, the button that sends it and the text the bench
    // must then print.
    struct Case {
        const char* operation;
        const char* fault;
        void (ParseDevSceneController::*press)();
        std::string expected;
    };
    const Case cases[] = {
        {"CreateGameSession", "errors", &ParseDevSceneController::CreateSessionButtonDidPressed, "Fail to create session.\nerror: "},
        {"CreateGameSession", "errorsWithData", &ParseDevSceneController::CreateSessionButtonDidPressed,
         "Fail to create session.\nerror: "},
        {"GetUserBestScoreAndSessionsCount", "errors", &ParseDevSceneController::GetPersonalBestButtonDidPressed,
         "Fail to get best score.\nerror: "},
        {"GetUserBestScoreAndSessionsCount", "http500", &ParseDevSceneController::GetPersonalBestButtonDidPressed,
         "Fail to get best score.\nerror: "},
    };
    for (const Case& c : cases) {
        // times 1 limits the fault to one reply, so it does not reach the next case.
        backend.Admin("POST", "/faults", {{"operation", c.operation}, {"fault", c.fault}, {"message", "bench fault"}, {"times", 1}});
        // The first two cases expect the same text; searching from here keeps the second from
        // matching the first one's output.
        const size_t before = Panel().size();
        (controller.*c.press)();
        ASSERT_TRUE(Until([&] { return Panel().find(c.expected, before) != std::string::npos; })) << c.operation << " " << c.fault;
        EXPECT_EQ(Panel().find("Success", before), std::string::npos) << c.operation << " " << c.fault;
        EXPECT_EQ(Panel().find("Best score of", before), std::string::npos) << c.operation << " " << c.fault;
        // The server error is only required to give the failure line; the GraphQL errors must also
        // show their message.
        if (std::string(c.fault) != "http500") {
            EXPECT_TRUE(Until([&] { return Panel().find("bench fault", before) != std::string::npos; })) << Panel();
        }
    }
}

}  // namespace
}  // namespace Fizzmoor::Common::testing
