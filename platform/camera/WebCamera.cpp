#include "platform/camera/WebCamera.h"

namespace platform {
namespace {

class NoWebCamSystem final : public IWebCamSystem {
public:
    std::vector<WebCamDevice> devices() override { return {}; }
    void RequestAuthorization(std::function<void()> finished) override {
        if (finished) finished();
    }
    bool HasAuthorization() override { return true; }
    std::unique_ptr<IWebCamera> Create(const std::string&, int32_t, int32_t, int32_t) override { return nullptr; }
};

}  // namespace

std::shared_ptr<IWebCamSystem> IWebCamSystem::CreateDefault() { return std::make_shared<NoWebCamSystem>(); }

}  // namespace platform
