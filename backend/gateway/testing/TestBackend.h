#pragma once

#include "backend/gateway/ParseGraphQLManager.h"
#include "engine/testing/Requirements.h"

#include <nlohmann/json.hpp>

#include <string>

namespace Fizzmoor::Common::testing {

// The test backend that testbackend/start runs, as its env file tells: build/testbackend/env under
// JH_SOURCE_DIR (else the working folder), or the file JH_TEST_BACKEND_ENV names.
struct TestBackend {
    std::string url;        // the GraphQL endpoint
    std::string appId;
    std::string serverUrl;  // the server's own routes (files)
    std::string adminUrl;   // its fault switches

    // Reads the env file; a missing one gives a backend that is not found.
    static TestBackend Locate();
    bool found() const { return !url.empty(); }

    // A request to the admin routes, e.g. ("POST", "/faults", {{"fault", "http500"}}); a request
    // that gets no answer or an error status fails the test.
    void Admin(const std::string& method, const std::string& path, const nlohmann::json& body = nullptr) const;
    // Every fault switched off.
    void ClearFaults() const { Admin("DELETE", "/faults"); }

    // The gateway's environment for this backend: its application id and the given stores.
    ParseGraphQLManager::Environment GatewayEnvironment(engine::PreferenceStore* preferences,
                                                        engine::ProtectedStorage* protectedStorage) const;
    // Points the gateway at this backend with that environment, faults off.
    void ConnectGateway(engine::PreferenceStore* preferences, engine::ProtectedStorage* protectedStorage) const;
};

}  // namespace Fizzmoor::Common::testing

// In a fixture's SetUp: without a running test backend the test is skipped, or fails when the run
// requires the backend (JH_REQUIRE_BACKEND=1, as scripts/test sets it). Returns from SetUp then.
#define JH_SKIP_UNLESS_TEST_BACKEND(backend)                                                                      \
    do {                                                                                                          \
        if (!(backend).found()) {                                                                                 \
            JH_SKIP_UNLESS_REQUIRED("JH_REQUIRE_BACKEND", "build/testbackend/env is missing (testbackend/start)"); \
        }                                                                                                         \
    } while (false)
