/*
 * Builds the scene and the global state that the session tests share. SetUp swaps in a temporary
 * preference store, a recording gateway and a settable clock before any scene exists; a test then
 * calls BuildScene, whose Decorate hook lets a derived fixture add components within the same
 * load. TearDown puts the globals back, since they outlive the test object. The raw component
 * pointers belong to the scene and are good only until it is replaced or the component is
 * destroyed.
 */
#pragma once

#include "engine/core/GameObject.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/testing/TestEngine.h"
#include "foundation/appstate/AppClock.h"
#include "foundation/config/GlobalConfig.h"
#include "foundation/storage/PlayerPrefsStore.h"
#include "gameruntime/scores/PointsScore.h"
#include "gameruntime/sessions/BazaarPartyGameSessionController.h"
#include "gameruntime/sessions/EndGameResultBanner.h"
#include "gameruntime/testing/RecordingSessionGateway.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace Fizzmoor::Common {

// A two-player scene: the party session controller with both score controllers and an end-game
// countdown (inactive), a temporary preference store, the recording gateway and a fixed clock.
class SessionFixture : public ::testing::Test {
protected:
    static constexpr double kNow = 1'800'000'000.0;  // UTC seconds

    void SetUp() override {
        // The process id and the test name keep test processes that run side by side out of each
        // other's folder; leftovers of an earlier run are removed first.
        folder = std::filesystem::temp_directory_path() /
                 ("jh-sessions-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        prefs = std::make_unique<engine::PreferenceStore>(folder / "prefs.sqlite");
        PlayerPrefsStore::UseStore(prefs.get());
        savedSwitch = GlobalConfig::enableSessionSaving;
        gateway = std::make_shared<RecordingSessionGateway>();
        SessionGateway::SetCurrent(gateway);
        // Reads now at each call, so a test moves time by changing the member.
        AppClock::SetSource([this] { return now; });
    }

    // The clock callback captures this and has to go before the fixture does. The preference store
    // is unhooked before it is closed, and closed before its folder is deleted.
    void TearDown() override {
        AppClock::SetSource({});
        SessionGateway::SetCurrent(nullptr);
        GlobalConfig::enableSessionSaving = savedSwitch;
        PlayerPrefsStore::UseStore(nullptr);
        prefs.reset();
        std::filesystem::remove_all(folder);
    }

    // Both halves of the saving switch.
    void SetSaving(bool on) {
        GlobalConfig::enableSessionSaving = on;
        PlayerPrefsStore::SetSaveSession(on);
    }

    void BuildScene(bool withLeft = true, bool withRight = true, bool withCountdown = true) {
        engine.LoadScene([=, this](engine::Scene& scene) {
            auto& root = scene.CreateGameObject("SessionController");
            // A side that is not built keeps its former pointer, null in a fresh fixture, and is
            // wired as such below.
            if (withLeft) left = &scene.CreateGameObject("Left", &root).AddComponent<BazaarPartyScoreController>();
            if (withRight) right = &scene.CreateGameObject("Right", &root).AddComponent<BazaarPartyScoreController>();
            if (withCountdown) {
                auto& countdownObject = scene.CreateGameObject("EndGameCountDown");
                EndGameResultBanner::Template(nullptr, nullptr, nullptr).build(countdownObject);
                countdown = countdownObject.GetComponent<EndGameCountDown>();
            }
            // Added after the sides and the countdown, so that their pointers are ready to be
            // wired, and before Decorate, which may look the controller up on root.
            controller = &root.AddComponent<BazaarPartyGameSessionController>();
            controller->leftScoreController = left;
            controller->rightScoreController = right;
            controller->endGameCountDown = countdown;
            Decorate(scene, root);
        });
    }

    // The animator state the end-game widget plays.
    std::string CountdownState() const {
        return countdown && countdown->animator ? countdown->animator->GetCurrentAnimatorStateInfo().name : "";
    }

    // Extra scene content of a test, made inside the build.
    virtual void Decorate(engine::Scene&, engine::GameObject&) {}

    std::shared_ptr<PointsScore> Points(int player, int value) {
        auto score = std::make_shared<PointsScore>(player, false);
        score->SetValue(value);
        return score;
    }

    std::filesystem::path folder;
    std::unique_ptr<engine::PreferenceStore> prefs;
    bool savedSwitch = false;
    double now = kNow;
    std::shared_ptr<RecordingSessionGateway> gateway;
    engine::testing::TestEngine engine;
    BazaarPartyScoreController* left = nullptr;
    BazaarPartyScoreController* right = nullptr;
    EndGameCountDown* countdown = nullptr;
    BazaarPartyGameSessionController* controller = nullptr;
};

}  // namespace Fizzmoor::Common
