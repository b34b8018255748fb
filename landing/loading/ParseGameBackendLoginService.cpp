/*
 * Connects the login interface to the GraphQL gateway. Each call fetches the gateway anew through
 * Manager, which turns a failed setup into a null pointer: the queries then answer false or empty,
 * while a login throws. The three login forms drop their arguments and share Login.
 */
#include "landing/loading/ParseGameBackendLoginService.h"

#include "backend/gateway/ParseGraphQLManager.h"
#include "engine/async/Awaitables.h"

#include <stdexcept>

namespace Fizzmoor::Common {

namespace {

// The gateway, or none when its endpoint is missing or not an absolute http(s) URL.
std::shared_ptr<ParseGraphQLManager> Manager() {
    // An exception while getting the instance counts as not configured, so isConfigured and
    // titleId can be asked without a handler.
    try {
        auto manager = ParseGraphQLManager::instance();
        if (manager && !manager->endpoint().empty()) return manager;
    } catch (const std::exception&) {
    }
    return nullptr;
}

}  // namespace

bool ParseGameBackendLoginService::isConfigured() const { return Manager() != nullptr; }

std::string ParseGameBackendLoginService::titleId() const {
    auto manager = Manager();
    if (!manager) return {};
    // Searches the headers the gateway sends; without an application id header the result is
    // empty.
    for (const auto& [key, value] : manager->headers()) {
        if (key == ParseGraphQLManager::parseAppIdHeaderKey) return value;
    }
    return {};
}

engine::Task<GameServiceLoginResult> ParseGameBackendLoginService::Login() {
    auto manager = Manager();
    if (!manager) throw std::runtime_error("the game backend is not set up");
    // Read before the login, because afterwards a current user may exist in either case. Its
    // negation marks the result as a newly created account.
    bool existing = manager->currentUser() != nullptr;
    ParseGraphQLManager::UserPtr user = co_await manager->GetCurrentLoginAnonymously();
    // The awaited login may resume on another thread, so the result is delivered from the main
    // one.
    co_await engine::SwitchToMainThread();
    if (!user || !user->userId) throw std::runtime_error("the game backend returned no user");
    co_return GameServiceLoginResult{*user->userId, !existing};
}

engine::Task<GameServiceLoginResult> ParseGameBackendLoginService::LoginWithCustomId(std::string, bool, std::string) {
    return Login();
}
engine::Task<GameServiceLoginResult> ParseGameBackendLoginService::LoginWithAndroidDeviceId(std::string, bool,
                                                                                            std::string) {
    return Login();
}
engine::Task<GameServiceLoginResult> ParseGameBackendLoginService::LoginWithIOSDeviceId(std::string, bool,
                                                                                        std::string) {
    return Login();
}

}  // namespace Fizzmoor::Common
