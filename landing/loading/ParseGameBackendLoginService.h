#pragma once

#include "landing/loading/IGameBackendLoginService.h"

namespace Fizzmoor::Common {

// The login over the app's game backend: every form is the backend's shared anonymous login (the
// backend keys the account by its own anonymous id, so the custom or device id only names the
// request in the log). The title id is the backend application id the gateway sends.
class ParseGameBackendLoginService final : public IGameBackendLoginService {
public:
    bool isConfigured() const override;
    std::string titleId() const override;
    engine::Task<GameServiceLoginResult> LoginWithCustomId(std::string customId, bool createAccount,
                                                           std::string titleId) override;
    engine::Task<GameServiceLoginResult> LoginWithAndroidDeviceId(std::string deviceId, bool createAccount,
                                                                  std::string titleId) override;
    engine::Task<GameServiceLoginResult> LoginWithIOSDeviceId(std::string deviceId, bool createAccount,
                                                              std::string titleId) override;

private:
    static engine::Task<GameServiceLoginResult> Login();
};

}  // namespace Fizzmoor::Common
