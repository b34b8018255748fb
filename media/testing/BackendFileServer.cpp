/*
 * Serves files from memory on a background thread; Put and the request handler share the map under
 * one mutex, so tests can add files while it runs.
 */
#include "media/testing/BackendFileServer.h"

namespace Fizzmoor::Common::testing {

BackendFileServer::BackendFileServer() {
    server_.Get(R"(/files/[^/]*/(.+))", [this](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(mutex_);
        ++requests;
        auto found = files_.find(request.matches[1]);
        if (found == files_.end()) {
            response.status = 404;
            return;
        }
        response.set_content(found->second, "application/octet-stream");
    });
    // Binding first fixes the port that root() reports; the wait below ensures that the server is
    // running before the constructor returns.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
}

BackendFileServer::~BackendFileServer() {
    server_.stop();
    thread_.join();
}

void BackendFileServer::Put(const std::string& name, std::string bytes) {
    std::lock_guard lock(mutex_);
    files_[name] = std::move(bytes);
}

}  // namespace Fizzmoor::Common::testing
