/*
 * Logs the player in without credentials and reports the outcome through events. OnStarted and any
 * later retry both go through Login, which starts RunLogin in the background; that picks the call
 * for the platform, awaits it and ends in OnLoginSuccess or OnLoginFailure. Listeners should
 * subscribe before the component starts, since a missing title id can be reported right away.
 */
#include "landing/loading/GameServiceLogin.h"

#include "platform/graphql/BackendUnreachableError.h"
#include "engine/base/Log.h"
#include "engine/core/Ref.h"
#include "foundation/config/PlatformUtils.h"
#include "platform/device/DeviceInfo.h"

#include <exception>

namespace Fizzmoor::Common {

void GameServiceLogin::OnStarted() { Login(); }

void GameServiceLogin::Login() { RunLogin().Forget("GameServiceLogin"); }

engine::Task<void> GameServiceLogin::RunLogin() {
    IGameBackendLoginService& service = IGameBackendLoginService::Current();
    std::string titleId = service.titleId();
    if (titleId.empty()) {
        // Reported as a failed login, so the loading screen offers its retry instead of stopping.
        engine::LogError(kTitleIdMissing);
        // Set before the event, so that a listener can already read the reason.
        lastFailureReason_ = FailureReason::TitleIdMissing;
        loginError.Invoke(kTitleIdMissing);
        co_return;
    }
    // Lets the code after the await find out whether the component still exists.
    engine::Ref<GameServiceLogin> self(this);
    engine::Task<GameServiceLoginResult> login;
    // Tested first, so the editor uses a custom id whatever system it runs on.
    if (PlatformUtils::isEditor) {
        std::string id = platform::DeviceInfo::deviceUniqueIdentifier();
        if (config && config->overrideCustomUserId) {
            engine::LogWarning("GameServiceLogin: the default custom user id is overridden");
            id = config->customUserId;
        }
        // The true argument asks the service to create an account when none exists for the id.
        login = service.LoginWithCustomId(id, true, titleId);
    } else if (PlatformUtils::isStandaloneMacOs || PlatformUtils::isIos) {
        login = service.LoginWithIOSDeviceId(platform::DeviceInfo::deviceUniqueIdentifier(), true, titleId);
    } else if (PlatformUtils::isAndroid) {
        login = service.LoginWithAndroidDeviceId(platform::DeviceInfo::deviceUniqueIdentifier(), true, titleId);
    } else {
        engine::LogWarning(kDefaultingToCustomId);
        std::string id = config && config->overrideCustomUserId ? config->customUserId
                                                                : platform::DeviceInfo::deviceUniqueIdentifier();
        login = service.LoginWithCustomId(id, true, titleId);
    }
    std::string error;
    FailureReason reason = FailureReason::Other;
    GameServiceLoginResult result;
    try {
        result = co_await login;
    } catch (const platform::graphql::BackendUnreachableError& e) {
        error = e.what();
        reason = FailureReason::Unreachable;
    } catch (const std::exception& e) {
        error = e.what();
        // An empty error text means success further down, so a failure without a message needs
        // one.
        if (error.empty()) error = "login failed";
    } catch (...) {
        error = "login failed";
    }
    // The component was destroyed during the login: its members must not be touched and no event
    // is raised.
    if (!self) co_return;
    if (error.empty()) {
        OnLoginSuccess(result);
    } else {
        OnLoginFailure(error, reason);
    }
}

void GameServiceLogin::OnLoginSuccess(const GameServiceLoginResult& result) {
    // Clears the reason left by an earlier failed attempt before listeners run.
    lastFailureReason_ = FailureReason::None;
    engine::LogInfo("Successfully logged in. UserId = " + result.playerId + ". This is " +
                    (result.newlyCreated ? "a newly created account" : "an existing account") + ".");
    loginSuccess.Invoke(result);
}

void GameServiceLogin::OnLoginFailure(const std::string& error, FailureReason reason) {
    // Stored before the event is raised, because a listener may read the reason or call Login
    // again from its handler.
    lastFailureReason_ = reason;
    engine::LogWarning("An error occurred trying to login anonymously");
    engine::LogError("GameServiceLogin: " + error);
    loginError.Invoke(error);
}

}  // namespace Fizzmoor::Common
