/*
 * Sends GET, HEAD and GraphQL requests to a real server on the loopback address, so that size
 * limits, statuses and error texts are checked over actual sockets. A test that needs a server
 * builds its own FileServer, whose port is picked at run time, and asks it for full URLs in which
 * the number at the end sets the reply size. Failures are expected as an error text in the
 * HttpPostResult, not as exceptions. The last test also changes the reply cap shared by the whole
 * process, so it has to put the old value back.
 */
#include "platform/graphql/HttpGetRequest.h"

#include "platform/graphql/CurlHttpClient.h"
#include "platform/graphql/CurlTransfer.h"

#include <httplib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace platform::graphql {
namespace {

// A loopback server: /files/<n> answers n bytes (with a length), /stream/<n> n bytes without
// announcing a length, /missing a 404, /graphql a 200 reply of `graphqlReplyBytes` bytes.
class FileServer {
public:
    // Sets the routes before the listening thread starts and returns only once the server reports
    // that it is running, so a test can send its first request straight away.
    FileServer() {
        server_.Get(R"(/files/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content(std::string(std::stoul(request.matches[1]), 'f'), "application/octet-stream");
        });
        server_.Get(R"(/stream/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
            const size_t total = std::stoul(request.matches[1]);
            // The provider runs after this handler has returned, so it holds its own copy of
            // total. It is called again with the count of bytes sent so far: for 300000 it sends
            // four parts of 65536 and one of 37856, then ends the reply when offset reaches
            // 300000.
            response.set_chunked_content_provider("application/octet-stream",
                                                  [total](size_t offset, httplib::DataSink& sink) {
                                                      if (offset >= total) {
                                                          sink.done();
                                                          return true;
                                                      }
                                                      std::string part(std::min<size_t>(65536, total - offset), 's');
                                                      return sink.write(part.data(), part.size());
                                                  });
        });
        server_.Get("/missing", [](const httplib::Request&, httplib::Response& response) { response.status = 404; });
        // This reply is also sent in chunks without a length, so a client can notice that it is
        // too long only while the body arrives.
        server_.Post("/graphql", [this](const httplib::Request&, httplib::Response& response) {
            response.set_chunked_content_provider("application/json", [this](size_t offset, httplib::DataSink& sink) {
                const size_t total = graphqlReplyBytes.load();
                if (offset >= total) {
                    sink.done();
                    return true;
                }
                std::string part(std::min<size_t>(65536, total - offset), ' ');
                return sink.write(part.data(), part.size());
            });
        });
        // Binding apart from listening makes the port known before the thread exists, so Url can
        // read port_ without a lock.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::yield();
    }
    ~FileServer() {
        // The thread stays inside listen_after_bind until stop is called, so joining first would
        // wait forever.
        server_.stop();
        thread_.join();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    // Atomic because the test sets it while the server's threads read it. Set it between requests,
    // as the provider reads it again for every part.
    std::atomic<size_t> graphqlReplyBytes{0};

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

constexpr std::chrono::milliseconds kTimeout{20000};

TEST(HttpGetRequestTest, GetAnswersBodiesUpToTheLimitAndFailsOtherwise) {
    FileServer server;
    struct Case {
        const char* name;
        std::string path;
        size_t limit;
        long status;
        size_t bodyBytes;
        std::string error;
    };
    // The limit is inclusive: 1000 bytes pass a limit of 1000 and 1001 do not. A reply over the
    // limit ends with status 0 and no body, whether or not its length was announced, while an HTTP
    // error keeps its status.
    const Case cases[] = {
        {"a file", "/files/1000", 1000, 200, 1000, ""},
        {"an empty file", "/files/0", 1000, 200, 0, ""},
        {"announced length over the limit", "/files/1001", 1000, 0, 0, "The reply is larger than 1000 bytes."},
        {"unannounced length over the limit", "/stream/300000", 200000, 0, 0, "The reply is larger than 200000 bytes."},
        {"unannounced length within the limit", "/stream/300000", 300000, 200, 300000, ""},
        {"HTTP error status", "/missing", 1000, 404, 0, "HTTP error 404"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpPostResult result = HttpGetRequest::Get(server.Url(c.path), c.limit, engine::CancellationToken(), kTimeout);
        EXPECT_EQ(result.StatusCode, c.status);
        EXPECT_EQ(result.Body.size(), c.bodyBytes);
        EXPECT_EQ(result.Error, c.error);
    }
}

TEST(HttpGetRequestTest, HeadTellsWhetherTheFileIsThere) {
    FileServer server;
    // The server answers HEAD from its GET routes, with the headers alone. Head takes no size
    // limit, so a file of 5000000 bytes is simply found.
    HttpPostResult found = HttpGetRequest::Head(server.Url("/files/5000000"), engine::CancellationToken(), kTimeout);
    EXPECT_EQ(found.StatusCode, 200);
    EXPECT_EQ(found.Error, "");
    HttpPostResult missing = HttpGetRequest::Head(server.Url("/missing"), engine::CancellationToken(), kTimeout);
    EXPECT_EQ(missing.Error, "HTTP error 404");
}

TEST(HttpGetRequestTest, OnlyHttpAndHttpsUrlsAreFetched) {
    struct Case {
        const char* url;
        bool http;
    };
    const Case cases[] = {
        {"http://127.0.0.1/x", true},    {"HTTPS://example.org/x", true}, {"file:///etc/passwd", false},
        {"ftp://127.0.0.1/x", false},    {"/etc/passwd", false},          {"httpx://host/x", false},
        {"http:/missing-slash", false},  {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(HttpGetRequest::IsHttpUrl(c.url), c.http);
        // Get is called just for the refused URLs, so the test needs no server and never contacts
        // the accepted hosts.
        if (!c.http) {
            HttpPostResult result = HttpGetRequest::Get(c.url, 1000, engine::CancellationToken(), kTimeout);
            EXPECT_EQ(result.Error, "Only http and https URLs are fetched.");
            EXPECT_TRUE(result.Body.empty());
        }
    }
}

// A GraphQL reply longer than the process-wide cap is a transport failure with no body.
TEST(HttpGetRequestTest, GraphQLRepliesAreCappedAtTheSetting) {
    FileServer server;
    const size_t saved = CurlTransfer::MaxReplyBytes();
    // Also shows that no earlier test in this process has left another cap behind.
    EXPECT_EQ(saved, CurlTransfer::kDefaultMaxReplyBytes);
    CurlTransfer::SetMaxReplyBytes(100000);
    CurlHttpClient client(HttpClientConfiguration{server.Url("/graphql"), {}});

    server.graphqlReplyBytes = 100000;
    HttpPostResult within = client.PostJson("{}", engine::CancellationToken());
    EXPECT_EQ(within.StatusCode, 200);
    EXPECT_EQ(within.Body.size(), 100000u);

    // 5242880 bytes are far beyond the cap of 100000, while the reply before it matched the cap
    // exactly and passed.
    server.graphqlReplyBytes = 5 * 1024 * 1024;
    HttpPostResult over = client.PostJson("{}", engine::CancellationToken());
    // The cap is restored as soon as the last request is done. The expected message still names
    // 100000, the cap in force during that request.
    CurlTransfer::SetMaxReplyBytes(saved);
    EXPECT_EQ(over.StatusCode, 0);
    EXPECT_TRUE(over.Body.empty());
    EXPECT_EQ(over.Error, "The reply is larger than 100000 bytes.");
}

}  // namespace
}  // namespace platform::graphql
