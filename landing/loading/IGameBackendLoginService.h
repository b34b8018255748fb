#pragma once

#include "engine/async/Task.h"

#include <memory>
#include <string>

namespace Fizzmoor::Common {

// What a successful game-backend login reports.
struct GameServiceLoginResult {
    std::string playerId;
    bool newlyCreated = false;
};

// The game-backend login service: logins by custom id or by the device's id, creating the account
// when asked, under the service's title id. Tasks complete on the main thread.
class IGameBackendLoginService {
public:
    virtual ~IGameBackendLoginService() = default;

    // Whether the app has a game backend to log in to at all.
    virtual bool isConfigured() const = 0;
    // Empty when the service is not configured.
    virtual std::string titleId() const = 0;
    virtual engine::Task<GameServiceLoginResult> LoginWithCustomId(std::string customId, bool createAccount,
                                                                   std::string titleId) = 0;
    virtual engine::Task<GameServiceLoginResult> LoginWithAndroidDeviceId(std::string deviceId, bool createAccount,
                                                                          std::string titleId) = 0;
    virtual engine::Task<GameServiceLoginResult> LoginWithIOSDeviceId(std::string deviceId, bool createAccount,
                                                                      std::string titleId) = 0;

    // The app's: the game backend's anonymous login (ParseGameBackendLoginService).
    static IGameBackendLoginService& Current();
    // Tests put a double in; none goes back to the app's.
    static void SetCurrent(std::shared_ptr<IGameBackendLoginService> service);
};

}  // namespace Fizzmoor::Common
