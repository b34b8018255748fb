#include "backend/gateway/ParseGraphQLManager.h"

#include "engine/testing/LogCapture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

namespace {

namespace fs = std::filesystem;
using Manager = ParseGraphQLManager;

// Nothing listens there: a request fails at once.
constexpr const char* kDeadEndpoint = "http://127.0.0.1:9/graphql";

// The shared gateway over scratch stores that hold a stored user (or none); no backend.
class ParseGraphQLManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("jh-gateway-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        preferences_ = std::make_unique<engine::PreferenceStore>(dir_ / "preferences.sqlite");
        protected_ = std::make_unique<engine::ProtectedStorage>(dir_ / "protected.json");
        Manager::Environment environment;
        environment.preferences = preferences_.get();
        environment.protectedStorage = protected_.get();
        environment.applicationId = "testApp";
        Manager::SetEnvironment(environment);
    }
    void TearDown() override {
        Manager::SetEnvironment({});
        Manager::Reinitalize(kDeadEndpoint);
        preferences_.reset();
        protected_.reset();
        fs::remove_all(dir_);
    }
    void StoreUser(const std::string& json, const std::string& token) {
        preferences_->SetString(Manager::currentUserStorageKey, json);
        protected_->Put(Manager::sessionTokenEntryName, token);
    }

    fs::path dir_;
    std::unique_ptr<engine::PreferenceStore> preferences_;
    std::unique_ptr<engine::ProtectedStorage> protected_;
};

// The first call of a new instance made from two threads at once: the second must wait for the
// stored user instead of finding nobody (which would start a fresh anonymous login).
TEST_F(ParseGraphQLManagerTest, ACallDuringAnotherThreadsStartUpSeesTheStoredUser) {
    StoreUser(R"({"userId":"stored-user"})", "r:stored");
    Manager::Reinitalize(kDeadEndpoint);
    std::atomic<bool> done{false};
    std::atomic<int> calls{0};
    std::atomic<int> withoutUser{0};
    std::thread caller([&] {
        while (!done) {
            Manager::UserPtr user = Manager::instance()->currentUser();
            ++calls;
            if (!user || user->userId != "stored-user") ++withoutUser;
        }
    });
    for (int i = 0; i < 250; ++i) Manager::Reinitalize(kDeadEndpoint);
    done = true;
    caller.join();
    EXPECT_GT(calls, 0);
    EXPECT_EQ(withoutUser, 0) << "of " << calls << " calls";
}

// A rating manager bound to the gateway writes the new record into the current user and its
// stored form; without a user it updates nothing and says so.
TEST_F(ParseGraphQLManagerTest, ARatingManagerBoundToTheGatewayUpdatesItsCurrentUser) {
    StoreUser(R"({"userId":"rated","eloRatingRecordForGlimmerbat":{"rating":500.0,"maximumRating":600.0,"numberOfPlayedGames":40}})",
              "r:rated");
    Manager::Reinitalize(kDeadEndpoint);
    engine::testing::LogCapture log;
    UserEloRatingManager manager(UserEloRatingManager::GameType::Glimmerbat, Manager::instance()->EloRatingAccess());
    EXPECT_FLOAT_EQ(manager.GetPlayerRating(), 500.0f) << "read from the gateway's user";
    manager.SetOpponentRating(500.0f);
    manager.SetPlayerGameResult(EloRatingSystem::GameResult::Won);
    // K 20 after 30 games below 2400: +10.
    const Manager::UserPtr user = Manager::instance()->currentUser();
    ASSERT_TRUE(user && user->eloRatingRecordForGlimmerbat);
    EXPECT_EQ(*user->eloRatingRecordForGlimmerbat, (EloRatingRecord{510.0f, 600.0f, 41}));
    EXPECT_NE(preferences_->GetString(Manager::currentUserStorageKey).find("\"rating\":510.0"), std::string::npos);
    EXPECT_TRUE(log.Contains("Updated current user with updated ELO record: oldRating=500, opponentRating=500"));
    // The save to the backend fails (nothing listens) and is reported, not claimed.
    for (int i = 0; i < 500 && !log.Contains("UserEloRatingManager.SetPlayerGameResult"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(log.Contains("UserEloRatingManager.SetPlayerGameResult"));

    preferences_->DeleteKey(Manager::currentUserStorageKey);
    Manager::Reinitalize(kDeadEndpoint);
    ASSERT_FALSE(Manager::instance()->currentUser());
    UserEloRatingManager nobody(UserEloRatingManager::GameType::Glimmerbat, Manager::instance()->EloRatingAccess());
    nobody.SetOpponentRating(400.0f);
    nobody.SetPlayerGameResult(EloRatingSystem::GameResult::Lost);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, UserEloRatingManager::kNotUpdatedError), 1);
    EXPECT_EQ(log.Count("Updated current user with updated ELO record"), 1) << "only the first manager's";
    EXPECT_FALSE(Manager::instance()->currentUser()) << "no login was started for it";
}

}  // namespace
