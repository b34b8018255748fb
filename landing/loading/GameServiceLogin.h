#pragma once

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/reactive/Event.h"
#include "landing/loading/GameServiceConfig.h"
#include "landing/loading/IGameBackendLoginService.h"

#include <memory>
#include <string>

namespace Fizzmoor::Common {

// An anonymous login to the game-backend service when it starts: the login form follows the
// platform (custom id in the editor and elsewhere, the device id on Android and Apple players).
// Raises loginSuccess or loginError on the main thread; a missing title id is a failed login
// (so the loading screen can say why and go on).
class GameServiceLogin : public engine::Component {
public:
    static constexpr const char* kTitleIdMissing =
        "GameServiceLogin: the game service's title id must be set before logging in";
    static constexpr const char* kDefaultingToCustomId =
        "Platform is not Android, iOS, or MacOS, defaulting to CustomId for login";

    // Why the last login failed.
    enum class FailureReason { None, TitleIdMissing, Unreachable, Other };

    std::shared_ptr<const GameServiceConfig> config = std::make_shared<GameServiceConfig>();
    engine::Event<const GameServiceLoginResult&> loginSuccess;
    // The service's error report.
    engine::Event<const std::string&> loginError;

    void OnStarted() override;
    // Runs the login again (after a failure).
    void Login();
    FailureReason lastFailureReason() const { return lastFailureReason_; }

private:
    engine::Task<void> RunLogin();
    void OnLoginSuccess(const GameServiceLoginResult& result);
    void OnLoginFailure(const std::string& error, FailureReason reason);

    FailureReason lastFailureReason_ = FailureReason::None;
};

}  // namespace Fizzmoor::Common
