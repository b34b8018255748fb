/*
 * Opens clips over HTTP from a server running in the same process. One test serves a complete clip
 * and decodes it to the end; the other leaves the request unanswered and checks that Abort frees
 * the blocked Open. In both, the server listens on its own thread, which has to be stopped and
 * joined before the objects its handler refers to are gone.
 */
#include "engine/video/VideoDecoder.h"
#include "engine/video/tests/TestVideo.h"

#include <httplib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

namespace engine::testing {
namespace {

TEST(VideoUrlTest, DecodesAVideoServedOverHttp) {
    std::ifstream file(WriteTestVideo("served", kColours), std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    const std::string body = bytes.str();
    ASSERT_FALSE(body.empty());

    httplib::Server server;
    server.Get("/clip.mkv", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(body, "video/x-matroska");
    });
    // The system picks a free port, so tests running side by side don't collide. It is known
    // before the serving thread starts.
    const int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread serving([&] { server.listen_after_bind(); });
    // Stopped and joined however the test ends; stop only works once the loop runs.
    struct Stop {
        httplib::Server& server;
        std::thread& thread;
        ~Stop() {
            while (!server.is_running()) std::this_thread::yield();
            server.stop();
            thread.join();
        }
    } stop{server, serving};

    {
        VideoDecoder decoder;
        ASSERT_TRUE(decoder.Open("http://127.0.0.1:" + std::to_string(port) + "/clip.mkv"));
        VideoFrame frame;
        int count = 0;
        while (decoder.ReadFrame(frame)) {
            // The modulo keeps the lookup in range if too many frames arrive, leaving the count
            // check below to report it.
            EXPECT_TRUE(PixelNear(frame.rgba, frame.width, 4, 4, kColours[count % kColours.size()])) << count;
            ++count;
        }
        EXPECT_EQ(count, 10);
    }
}

TEST(VideoUrlTest, AbortEndsAnOpenThatWaitsOnASilentServer) {
    httplib::Server server;
    // Set on a server thread and polled on the test's thread, hence atomic.
    std::atomic<bool> asked{false};
    std::promise<void> release;
    // Shared, so each request that reaches the handler can wait on it, and one set_value lets them
    // all go.
    std::shared_future<void> released = release.get_future().share();
    server.Get("/stuck.mkv", [&](const httplib::Request&, httplib::Response& response) {
        asked = true;
        released.wait();  // answers only when the test ends
        response.set_content("", "video/x-matroska");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread serving([&] { server.listen_after_bind(); });

    VideoDecoder decoder;
    // The async policy matters: a deferred call would not start until get(), and the wait for
    // `asked` would never end.
    std::future<bool> opened = std::async(std::launch::async, [&] {
        return decoder.Open("http://127.0.0.1:" + std::to_string(port) + "/stuck.mkv");
    });
    while (!asked) std::this_thread::yield();
    // By now the request has reached the server, so Open is waiting for an answer that does not
    // come.
    decoder.Abort();
    EXPECT_FALSE(opened.get()) << "gave up instead of waiting for the server";
    // Comes after get(), which proves that Open returned while the server was still silent, and
    // before the join, because the handler is blocked until this.
    release.set_value();
    while (!server.is_running()) std::this_thread::yield();
    server.stop();
    serving.join();
}

}  // namespace
}  // namespace engine::testing
