/*
 * Tests two session controllers that take the final score from the HUD when a session ends and
 * then save it: one with a single score, one with a score for each side. Tests create a session,
 * end it, and compare the session object and the calls recorded by the fixture's gateway with what
 * is expected. Both controllers save even with enableSessionSaving off.
 */
#include "SessionFixture.h"

#include "gameruntime/sessions/BasicSessionController.h"
#include "gameruntime/sessions/CompetitiveSessionController.h"

#include <stdexcept>

namespace Fizzmoor::Common {
namespace {

class OneScoreSessionTest : public SessionFixture {
protected:
    ActivityBase Game() {
        ActivityBase activity;
        // Only the id is set; CreateSession copies it into the session, and the save passes on its
        // name.
        activity.id = GameId::Spells;
        return activity;
    }
};

TEST_F(OneScoreSessionTest, BasicKeepsARuleScoreOrTakesTheHudsAndAlwaysSaves) {
    struct Case {
        const char* name;
        bool wired;          // scoreController set on the controller
        bool taggedHud;      // a HUD tagged "ScoreController" in the scene
        float ruleScore;     // already in the session
        float expected;
    };
    // A session score of 0 counts as not set and is replaced by the HUD's 40, while the 7 is kept
    // although a wired HUD shows 40. With no HUD the score stays 0 and the session is saved all
    // the same.
    const Case cases[] = {
        {"wired HUD", true, false, 0.0f, 40.0f},
        {"tagged HUD", false, true, 0.0f, 40.0f},
        {"no HUD at all", false, false, 0.0f, 0.0f},
        {"a rule score is kept", true, false, 7.0f, 7.0f},
    };
    GlobalConfig::enableSessionSaving = false;  // not consulted by this controller
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The gateway outlives the single case, so its calls are cleared for the count of one
        // below.
        gateway->calls.clear();
        BasicSessionController* basic = nullptr;
        // A new scene for each case, so that a tagged HUD from an earlier case cannot be found.
        engine.LoadScene([&](engine::Scene& scene) {
            ScoreController* hud = nullptr;
            if (c.wired || c.taggedHud) {
                auto& hudObject = scene.CreateGameObject("Hud");
                if (c.taggedHud) hudObject.SetTag(ScoreController::kTag);
                hud = &hudObject.AddComponent<ScoreController>();
                hud->score = 40;
            }
            basic = &scene.CreateGameObject("Session").AddComponent<BasicSessionController>();
            // Left unset in the tagged case, where the controller has to find the HUD by its tag.
            if (c.wired) basic->scoreController = hud;
        });
        auto session = basic->CreateSession(Game());
        session->score = c.ruleScore;
        basic->EndSession(session, true, false);
        EXPECT_FLOAT_EQ(session->score, c.expected);
        // The log is shared by all cases; the session's own local id makes the line unique, so the
        // count stays 1.
        EXPECT_EQ(engine.log().Count("BasicSessionController: end session, game Id = Spells, local Id = " +
                                     session->localId),
                  1);
        ASSERT_EQ(gateway->calls.size(), 1u);
        EXPECT_FALSE(gateway->calls[0].battle);
        EXPECT_EQ(gateway->calls[0].gameId, "Spells");
        EXPECT_FLOAT_EQ(gateway->calls[0].session.score, c.expected);
    }
}

TEST_F(OneScoreSessionTest, CompetitiveSavesBothScoresAndNeedsBothSides) {
    GlobalConfig::enableSessionSaving = false;
    CompetitiveSessionController* competitive = nullptr;
    ScoreController* leftHud = nullptr;
    engine.LoadScene([&](engine::Scene& scene) {
        leftHud = &scene.CreateGameObject("Left").AddComponent<ScoreController>();
        auto* rightHud = &scene.CreateGameObject("Right").AddComponent<ScoreController>();
        // Different scores, so that swapped sides would fail the checks.
        leftHud->score = 3;
        rightHud->score = 8;
        competitive = &scene.CreateGameObject("Session").AddComponent<CompetitiveSessionController>();
        competitive->leftScoreController = leftHud;
        competitive->rightScoreController = rightHud;
        competitive->leftIsLocal = true;
        competitive->overrideRightPlayerName = "Guest";
    });
    auto session = competitive->CreateSession(Game());
    competitive->EndSession(session, true, false);
    EXPECT_FLOAT_EQ(session->leftPlayerScore, 3.0f);
    EXPECT_FLOAT_EQ(session->rightPlayerScore, 8.0f);
    EXPECT_TRUE(session->leftIsLocal);
    EXPECT_EQ(session->overrideRightPlayerName, "Guest");
    ASSERT_EQ(gateway->calls.size(), 1u);
    // A session with two sides goes through StartCreateBattleSession, the basic one above through
    // StartCreateSession.
    EXPECT_TRUE(gateway->calls[0].battle);

    // Cleared so that the final check sees only what the failing end below does.
    gateway->calls.clear();
    int ended = 0;
    competitive->sessionEnded.Subscribe([&ended](const SessionController::SessionEndedEvent&) { ++ended; },
                                        competitive->destroyCancellationToken());
    competitive->rightScoreController = nullptr;
    // A missing side is thrown to the caller and nothing is saved, whereas a failure of the
    // gateway is only logged by SaveSession.
    EXPECT_THROW(competitive->EndSession(session, true, false), std::logic_error);
    EXPECT_EQ(ended, 1) << "this controller announces the end before it checks its sides";
    EXPECT_TRUE(gateway->calls.empty());
}

TEST_F(OneScoreSessionTest, AFailingGatewayIsLoggedNotThrown) {
    // Makes the gateway's calls throw with this text, which SaveSession catches and logs behind
    // its own prefix.
    gateway->failWith = "no network";
    BasicSessionController* basic = nullptr;
    engine.LoadScene([&](engine::Scene& scene) {
        basic = &scene.CreateGameObject("Session").AddComponent<BasicSessionController>();
    });
    EXPECT_NO_THROW(basic->EndSession(basic->CreateSession(Game()), true, false));
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, "Failed to save session: no network"), 1);
}

}  // namespace
}  // namespace Fizzmoor::Common
