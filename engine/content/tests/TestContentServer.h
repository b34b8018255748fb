/*
 * Runs an HTTP server on its own thread so that content tests can fetch good, missing, cut-off and
 * stalled responses over a real socket. The constructor registers the handlers, binds a port and
 * returns once the accept loop runs; the destructor frees stalled responses before it stops the
 * server. Handlers run on the library's threads while the test calls Put and Requests, so the
 * stored files, the request log and the release flag share one mutex.
 */
#pragma once

#include <httplib.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine::testing_support {

// An HTTP server on 127.0.0.1 (a free port) for content tests:
//   GET /files/<name>       the bytes put with Put, 404 when none
//   GET /short/<n>/<m>      announces n bytes, sends m < n and drops the connection
//   GET /stall              announces 1000 bytes, sends 10, then waits until Release()
// Every request path is recorded.
class TestContentServer {
public:
    TestContentServer() {
        server_.Get(R"(/files/(.+))", [this](const httplib::Request& request, httplib::Response& response) {
            Record(request.path);
            // Taken after Record, which locks the same non-recursive mutex; holding it across that
            // call would deadlock.
            std::lock_guard lock(mutex_);
            auto found = files_.find(request.matches[1]);
            if (found == files_.end()) {
                response.status = 404;
                return;
            }
            response.set_content(found->second, "application/octet-stream");
        });
        server_.Get(R"(/short/(\d+)/(\d+))", [this](const httplib::Request& request, httplib::Response& response) {
            Record(request.path);
            size_t announced = std::stoul(request.matches[1]);
            size_t sent = std::stoul(request.matches[2]);
            response.set_content_provider(announced, "application/octet-stream",
                                          [sent](size_t offset, size_t, httplib::DataSink& sink) {
                                              // For /short/1000/500 the first call has offset 0
                                              // and sends 500 bytes; the next has offset 500 and
                                              // returns false, which drops the connection. The
                                              // check also keeps sent - offset from wrapping below
                                              // zero.
                                              if (offset >= sent) return false;
                                              std::string part(sent - offset, 'p');
                                              return sink.write(part.data(), part.size());
                                          });
        });
        server_.Get("/stall", [this](const httplib::Request& request, httplib::Response& response) {
            Record(request.path);
            response.set_content_provider(1000, "application/octet-stream",
                                          [this](size_t offset, size_t, httplib::DataSink& sink) {
                                              if (offset == 0) return sink.write("0123456789", 10);
                                              std::unique_lock lock(mutex_);
                                              // The wait gives up the mutex, so other requests are
                                              // still served and recorded.
                                              stallReleased_.wait(lock, [this] { return released_; });
                                              return false;
                                          });
        });
        // Binding comes before the thread starts, so the port is known when the constructor
        // returns.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() is a no-op until the accept loop runs, so the destructor needs it running.
        while (!server_.is_running()) std::this_thread::yield();
    }
    ~TestContentServer() {
        // Without this a handler could stay blocked in its wait, and join() would not return.
        Release();
        server_.stop();
        thread_.join();
    }
    TestContentServer(const TestContentServer&) = delete;
    TestContentServer& operator=(const TestContentServer&) = delete;

    int port() const { return port_; }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    void Put(const std::string& name, std::string bytes) {
        std::lock_guard lock(mutex_);
        files_[name] = std::move(bytes);
    }
    std::vector<std::string> Requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    // Lets a stalled response end (by dropping its connection).
    void Release() {
        {
            std::lock_guard lock(mutex_);
            // Set under the mutex so a waiter cannot miss it between its check and its sleep. It
            // is not set back, so later stalls end after their 10 bytes.
            released_ = true;
        }
        stallReleased_.notify_all();
    }

private:
    void Record(const std::string& path) {
        std::lock_guard lock(mutex_);
        requests_.push_back(path);
    }

    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable stallReleased_;
    bool released_ = false;
    std::map<std::string, std::string> files_;
    std::vector<std::string> requests_;
};

}  // namespace engine::testing_support
