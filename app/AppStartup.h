#pragma once

#include <string>
#include <utility>
#include <vector>

namespace engine {
class Engine;
}

namespace app {

// Wires the app-wide services into a fresh engine before the first scene: start-up hooks, the
// logger's decision sources, the content system's main-thread hand-off, and the global
// configuration, loaded by name. The session file store and the upload queue are not made here:
// their first use makes them. Returns false (logged) when the configuration cannot be loaded.
bool PrepareApp(engine::Engine& engine);

// Points the game backend at `url` (its GraphQL endpoint) with `appId` as the application id
// (empty: the configuration's), instead of the configuration's endpoint. After PrepareApp.
void UseBackend(const std::string& url, const std::string& appId);

// Applies "--debug-option NAME=VALUE" settings once the developer options exist (after the first
// scene). Returns false when any of them is not valid.
bool ApplyDebugOptions(const std::vector<std::pair<std::string, std::string>>& options);

}  // namespace app
