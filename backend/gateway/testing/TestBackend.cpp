/*
 * Connects gateway tests to a running backend: it reads the backend's addresses and application id
 * from a file of KEY=value lines, sends plain HTTP requests to its admin address, and points the
 * process-wide gateway at it. Locate comes first, because the admin requests and the gateway setup
 * use the fields it fills.
 */
#include "backend/gateway/testing/TestBackend.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

namespace Fizzmoor::Common::testing {
namespace {

namespace fs = std::filesystem;

// curl may deliver one reply in several pieces, so each is appended; returning any other count
// than the one received would make curl abort the transfer.
size_t AppendReply(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

}  // namespace

TestBackend TestBackend::Locate() {
    const char* named = std::getenv("JH_TEST_BACKEND_ENV");
    const char* source = std::getenv("JH_SOURCE_DIR");
    // An explicitly named file wins over the build tree's. If the file cannot be opened, the loop
    // reads nothing and the four fields stay empty.
    std::ifstream in(named ? fs::path(named) : fs::path(source ? source : fs::current_path().string()) / "build/testbackend/env");
    std::map<std::string, std::string> values;
    std::string line;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        // Splits at the first '=' only, so "A=b=c" stores "b=c" under A; a repeated key keeps its
        // last value.
        if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    TestBackend backend;
    backend.url = values["JH_TEST_BACKEND_URL"];
    backend.appId = values["JH_TEST_BACKEND_APP_ID"];
    backend.serverUrl = values["JH_TEST_BACKEND_SERVER_URL"];
    backend.adminUrl = values["JH_TEST_BACKEND_ADMIN_URL"];
    return backend;
}

void TestBackend::Admin(const std::string& method, const std::string& path, const nlohmann::json& body) const {
    std::string reply;
    CURL* h = curl_easy_init();
    ASSERT_NE(h, nullptr) << "no curl handle for the admin request";
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    const std::string text = body.is_null() ? "" : body.dump();
    const std::string target = adminUrl + path;
    curl_easy_setopt(h, CURLOPT_URL, target.c_str());
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    // curl does not copy this buffer, so text has to outlive the perform call.
    if (!text.empty()) curl_easy_setopt(h, CURLOPT_POSTFIELDS, text.c_str());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &AppendReply);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &reply);
    const CURLcode result = curl_easy_perform(h);
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(h);
    EXPECT_EQ(result, CURLE_OK) << method << " " << target << ": " << curl_easy_strerror(result);
    // Status stays 0 when no response arrived, which passes here; the check above reports that
    // case.
    EXPECT_LT(status, 400) << method << " " << target << ": " << reply;
}

ParseGraphQLManager::Environment TestBackend::GatewayEnvironment(engine::PreferenceStore* preferences,
                                                                 engine::ProtectedStorage* protectedStorage) const {
    ParseGraphQLManager::Environment environment;
    environment.preferences = preferences;
    environment.protectedStorage = protectedStorage;
    environment.applicationId = appId;
    return environment;
}

void TestBackend::ConnectGateway(engine::PreferenceStore* preferences, engine::ProtectedStorage* protectedStorage) const {
    // The environment must be set before the new instance is built, since that is when it is used.
    ParseGraphQLManager::SetEnvironment(GatewayEnvironment(preferences, protectedStorage));
    ParseGraphQLManager::Reinitalize(url);
    ClearFaults();
}

}  // namespace Fizzmoor::Common::testing
