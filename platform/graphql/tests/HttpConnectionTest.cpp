/*
 * Runs HttpConnection against a real HTTP server on the loopback address, through the curl client
 * factory. A test queues canned replies, executes a request and then checks both the returned
 * Response and what the server recorded. The fixture ties the parts together: the factory's
 * configuration callback supplies the server's address and the current session token. Failures are
 * expected inside the Response, not as exceptions from Execute.
 */
#include "platform/graphql/HttpConnection.h"

#include "platform/graphql/CurlHttpClientFactory.h"
#include "TestDocument.h"

#include <httplib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace platform::graphql {
namespace {

// An HTTP server on 127.0.0.1 that records each POST and answers with the next canned reply.
class LocalServer {
public:
    // One canned answer, sent with a JSON content type whatever its body holds.
    struct Reply {
        int status;
        std::string body;
    };

    LocalServer() {
        // Runs on a server thread, so the recording and the reply queue are handled under the
        // mutex.
        server_.Post("/graphql", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(mutex_);
            bodies.push_back(request.body);
            contentTypes.push_back(request.get_header_value("Content-Type"));
            tokens.push_back(request.get_header_value("X-Parse-Session-Token"));
            // Replies are used in the order queued; once none are left, the answer is status 200
            // with an empty object.
            Reply reply = replies.empty() ? Reply{200, "{}"} : replies.front();
            if (!replies.empty()) replies.erase(replies.begin());
            response.status = reply.status;
            response.set_content(reply.body, "application/json");
        });
        // Binding happens before the thread starts, so the port is known by the time Url can be
        // called.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() before the loop runs would be lost, so wait for it (bounded by the loop's start).
        while (!server_.is_running()) std::this_thread::yield();
    }
    // Stopping ends the listen loop, which lets join return; destroying a thread that is still
    // joinable would terminate the program.
    ~LocalServer() {
        server_.stop();
        thread_.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/graphql"; }

    // Public and not locked for the tests, which queue replies before Execute and read the
    // recordings after it returns.
    std::vector<Reply> replies;
    std::vector<std::string> bodies, contentTypes, tokens;

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
};

// An exception_ptr cannot be inspected directly, so it is rethrown to reach its message. The
// pointer must not be null.
std::string MessageOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    }
}

// The server is declared first and so destroyed last, after the factory whose callback refers to
// it.
struct HttpConnectionFixture {
    LocalServer server;
    std::string token = "first";
    std::mutex tokenMutex;
    std::shared_ptr<CurlHttpClientFactory> factory = std::make_shared<CurlHttpClientFactory>();
    testing::TestDocument document{"query Q($a: Int!) { q(a: $a) { __typename } }"};

    HttpConnectionFixture() {
        // The callback captures this, so the fixture must outlive the clients configured through
        // it.
        factory->AddConfiguration("GQLClient", [this](HttpClientConfiguration& configuration) {
            std::lock_guard lock(tokenMutex);
            configuration.BaseAddress = server.Url();
            configuration.DefaultRequestHeaders.emplace_back("X-Parse-Session-Token", token);
        });
    }
    HttpConnection Connection() {
        // The local copy lets the lambda share ownership of the factory instead of capturing the
        // fixture.
        auto f = factory;
        return HttpConnection([f] { return f->CreateClient("GQLClient"); });
    }
    // The request keeps only the address of document, so it must not outlive the fixture. The null
    // variable "b" shows that nulls are sent and not left out.
    OperationRequest Request() { return OperationRequest("id", "Q", document, {{"a", Json(3)}, {"b", Json()}}); }
};

TEST(HttpConnectionTest, PostsTheRequestJsonAndReturnsTheParsedReply) {
    HttpConnectionFixture f;
    f.server.replies.push_back({200, R"({"data":{"q":null}})"});
    Response response = f.Connection().Execute(f.Request(), {});
    EXPECT_FALSE(response.Exception);
    ASSERT_TRUE(response.Body);
    EXPECT_EQ(JsonReader::RawText(*response.Body), R"({"data":{"q":null}})");
    ASSERT_EQ(f.server.bodies.size(), 1u);
    EXPECT_EQ(f.server.bodies[0],
              R"({"query":"query Q($a: Int!) { q(a: $a) { __typename } }","operationName":"Q","variables":{"a":3,"b":null}})");
    // rfind with position 0 is a prefix test, so a charset suffix after the type is allowed.
    EXPECT_EQ(f.server.contentTypes[0].rfind("application/json", 0), 0u);
}

TEST(HttpConnectionTest, EveryRequestTakesTheConfigurationAtThatMoment) {
    HttpConnectionFixture f;
    HttpConnection connection = f.Connection();
    // No replies are queued, so both calls get the default answer and only the recorded tokens
    // matter.
    connection.Execute(f.Request(), {});
    f.token = "second";
    connection.Execute(f.Request(), {});
    EXPECT_EQ(f.server.tokens, (std::vector<std::string>{"first", "second"}));
}

// An HTTP error status with a JSON body gives both an exception and a body, while status 200 with
// text that is not JSON gives an exception alone.
TEST(HttpConnectionTest, FailuresTravelInTheResponse) {
    HttpConnectionFixture f;
    f.server.replies.push_back({400, R"({"errors":[{"message":"bad"}]})"});
    f.server.replies.push_back({200, "not json"});
    HttpConnection connection = f.Connection();

    Response rejected = connection.Execute(f.Request(), {});
    ASSERT_TRUE(rejected.Exception);
    // Only the status code is looked for, which leaves the rest of the message free to change.
    EXPECT_NE(MessageOf(rejected.Exception).find("400"), std::string::npos);
    ASSERT_TRUE(rejected.Body);  // a JSON error body stays readable
    EXPECT_EQ(rejected.Body->at("errors")[0].at("message"), "bad");

    Response garbled = connection.Execute(f.Request(), {});
    EXPECT_TRUE(garbled.Exception);
    EXPECT_FALSE(garbled.Body);
}

TEST(HttpConnectionTest, AnUnreachableServerIsATransportFailureWithoutBody) {
    HttpConnectionFixture f;
    // Port 1 on the loopback address is expected to have no listener, so connecting fails without
    // leaving the machine.
    f.factory->AddConfiguration("Closed", [](HttpClientConfiguration& c) { c.BaseAddress = "http://127.0.0.1:1/graphql"; });
    auto factory = f.factory;
    HttpConnection connection([factory] { return factory->CreateClient("Closed"); });
    Response response = connection.Execute(f.Request(), {});
    EXPECT_TRUE(response.Exception);
    EXPECT_FALSE(response.Body);
}

}  // namespace
}  // namespace platform::graphql
