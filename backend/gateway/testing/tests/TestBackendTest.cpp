/*
 * Checks how TestBackend::Locate reads an env file, with the environment variable aimed at a
 * scratch file in place of the real one. The fixture's constructor saves and replaces the
 * variable, a test writes the file or leaves it absent before it calls Locate, and the destructor
 * puts the variable back and deletes the file.
 */
#include "backend/gateway/testing/TestBackend.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace Fizzmoor::Common::testing {
namespace {

namespace fs = std::filesystem;

// Points JH_TEST_BACKEND_ENV at a scratch env file for the test's life.
class TestBackendLocateTest : public ::testing::Test {
protected:
    TestBackendLocateTest() {
        const char* old = std::getenv("JH_TEST_BACKEND_ENV");
        // Copied before setenv below, because the pointer from getenv may stop being valid once
        // the variable changes.
        if (old) saved_ = old;
        hadValue_ = old != nullptr;
        setenv("JH_TEST_BACKEND_ENV", file_.c_str(), 1);
    }
    ~TestBackendLocateTest() override {
        if (hadValue_) {
            setenv("JH_TEST_BACKEND_ENV", saved_.c_str(), 1);
        } else {
            // An empty value would still be reported by getenv as set, so a variable that was
            // absent has to be removed.
            unsetenv("JH_TEST_BACKEND_ENV");
        }
        // The error_code overload keeps a failed removal from throwing out of a destructor.
        std::error_code ignored;
        fs::remove(file_, ignored);
    }
    void Write(const std::string& text) { std::ofstream(file_) << text; }

    // The process id keeps test processes that run side by side from sharing a file.
    const fs::path file_ = fs::temp_directory_path() / ("jh-test-backend-env-" + std::to_string(::getpid()));

private:
    std::string saved_;
    bool hadValue_ = false;
};

TEST_F(TestBackendLocateTest, ReadsTheEndpointsOfTheEnvFile) {
    Write("JH_TEST_BACKEND_URL=http://127.0.0.1:21470/graphql\n"
          "JH_TEST_BACKEND_APP_ID=jhtest\n"
          "JH_TEST_BACKEND_SERVER_URL=http://127.0.0.1:21470\n"
          "JH_TEST_BACKEND_ADMIN_URL=http://127.0.0.1:21470/admin\n"
          "JH_PARSE_BACKEND_URL=http://127.0.0.1:21471/graphql\n"
          "a line without a value\n");
    const TestBackend backend = TestBackend::Locate();
    EXPECT_TRUE(backend.found());
    EXPECT_EQ(backend.url, "http://127.0.0.1:21470/graphql");
    EXPECT_EQ(backend.appId, "jhtest");
    EXPECT_EQ(backend.serverUrl, "http://127.0.0.1:21470");
    EXPECT_EQ(backend.adminUrl, "http://127.0.0.1:21470/admin");
    const ParseGraphQLManager::Environment environment = backend.GatewayEnvironment(nullptr, nullptr);
    EXPECT_EQ(environment.applicationId, std::optional<std::string>("jhtest"));
}

TEST_F(TestBackendLocateTest, NoFileOrNoEndpointIsNoBackend) {
    EXPECT_FALSE(TestBackend::Locate().found()) << "no file";
    Write("JH_TEST_BACKEND_APP_ID=jhtest\nJH_TEST_BACKEND_URL=\n");
    EXPECT_FALSE(TestBackend::Locate().found()) << "an empty endpoint";
}

}  // namespace
}  // namespace Fizzmoor::Common::testing
