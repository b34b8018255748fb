#pragma once

#include <httplib.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace Fizzmoor::Common::testing {

// The backend's file store on the loopback for tests: GET of /files/<app>/<name> answers the
// bytes put under that name, 404 otherwise. Counts the requests it answered.
class BackendFileServer {
public:
    BackendFileServer();
    ~BackendFileServer();
    BackendFileServer(const BackendFileServer&) = delete;
    BackendFileServer& operator=(const BackendFileServer&) = delete;

    std::string root() const { return "http://127.0.0.1:" + std::to_string(port_); }
    void Put(const std::string& name, std::string bytes);

    std::atomic<int> requests{0};

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::map<std::string, std::string> files_;
};

}  // namespace Fizzmoor::Common::testing
