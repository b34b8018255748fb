/*
 * Plays matches through the fixture's helpers and checks them by the top view, the match points,
 * the stored values, the end reason and the counts of closed, exits and rematches. A typical test
 * skips the placement, opens a match with a round count, waits with RunUntil for a screen, breaks
 * a box or ends a game, and waits for the next screen or for the match to close. Preferences, the
 * global config, the video registry and the randomizer are shared state, so a test sets what it
 * needs before the step that reads it. Tests that open several matches destroy the old one and run
 * frames before opening the next.
 */
#include "landing/partymatch/tests/MatchTestRig.h"

#include "foundation/storage/SaveFileUtils.h"
#include "media/export/VideoExportViewTemplate.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <set>

namespace Fizzmoor::Common {
namespace {

using namespace Fizzmoor::Common::testing;
using Winner = MetaGameSummaryView::WinnerType;

// The manager's target and the star panel's target are separate functions that must agree, or the
// star slots would not fit the points needed. An even count shares its target with the odd count
// below it: 3 and 4 both give 2.
TEST(FirstToFiveTargetTest, RoundTargets) {
    const std::vector<std::pair<int, int>> table = {{1, 1}, {3, 2}, {4, 2}, {5, 3}, {9, 5}, {17, 9}};
    for (const auto& [rounds, target] : table) {
        EXPECT_EQ(FirstToFiveViewManager::TargetForRounds(rounds), target) << rounds;
        EXPECT_EQ(PlayerScore::TargetForRounds(rounds), target) << rounds;
    }
}

class FirstToFiveViewManagerTest : public MatchFixture {};

// Whole matches with automatic picks (fast games): the match points, the games played and the
// winner screen for each sequence of game results.
TEST_F(FirstToFiveViewManagerTest, MatchesEndAtTheTargetWithTheRightWinner) {
    // Results are the left and right scores of each game in turn; left and right are the match
    // points expected at the end, not sums of those scores.
    struct Case {
        const char* name;
        int rounds;
        std::vector<std::pair<int, int>> results;
        int left, right;
        Winner winner;
    };
    // A tied game gives both players a match point. In the third case the target is 2: 2 to 1
    // makes it 1:0, 0 to 3 makes it 1:1, and 2 to 2 lifts both to 2, so the match itself is a tie.
    // With 9 rounds the target is 5, so five games are enough.
    const std::vector<Case> cases = {
        {"9 rounds, player one wins every game", 9, {{3, 1}, {2, 0}, {5, 4}, {1, 0}, {9, 2}}, 5, 0, Winner::PlayerOne},
        {"9 rounds, every game a tie", 9, {{1, 1}, {0, 0}, {2, 2}, {3, 3}, {4, 4}}, 5, 5, Winner::Tie},
        {"3 rounds, 1 to 1 then a tie", 3, {{2, 1}, {0, 3}, {2, 2}}, 2, 2, Winner::Tie},
        {"4 rounds, player two first to 2", 4, {{0, 1}, {1, 0}, {0, 2}}, 1, 2, Winner::PlayerTwo},
    };
    DebugOptions::Current()->SetFastGames(true);
    SkipPlacement();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter is stored and grows from case to case, so each case compares with its own
        // starting value.
        const int before = SaveFileUtils::store().Load<int>(FirstToFiveViewManager::kTimesCompletedMetagameKey, 0);
        OpenMatch(c.rounds);
        std::set<std::shared_ptr<const ActivityBase>> seen;
        for (size_t game = 0; game < c.results.size(); ++game) {
            PlayRound(c.results[game].first, c.results[game].second);
            // A fatal assertion inside a helper returns from that helper alone; without this check
            // the loop would go on with a round that failed.
            if (HasFatalFailure()) return;
            // The newest game is last in the list. Collecting the games in a set shows a repeat as
            // a smaller size than the number of results.
            seen.insert(match->playedMiniGames.back());
            MetaGameSummaryView* summary = Top<MetaGameSummaryView>();
            EXPECT_EQ(summary->isGameEnded, game + 1 == c.results.size()) << game;
            if (game + 1 < c.results.size()) {
                // The old summary has to be gone before the next round, or the next lookup could
                // find it again. After the last game it stays up, because it turns into the winner
                // screen.
                ASSERT_TRUE(RunUntil([&] { return Top<MetaGameSummaryView>() == nullptr; }));
            }
        }
        EXPECT_EQ(seen.size(), c.results.size()) << "no game twice while games remain";
        EXPECT_EQ(match->leftPlayerTotalScore, c.left);
        EXPECT_EQ(match->rightPlayerTotalScore, c.right);
        MetaGameSummaryView* summary = Top<MetaGameSummaryView>();
        ASSERT_TRUE(RunUntil([&] { return summary->showsWinner(); }));
        EXPECT_EQ(summary->tieWinnerBoard->activeSelf(), c.winner == Winner::Tie);
        EXPECT_EQ(summary->playerOneWinnerBoard->activeSelf(), c.winner == Winner::PlayerOne);
        EXPECT_EQ(summary->playerTwoWinnerBoard->activeSelf(), c.winner == Winner::PlayerTwo);
        EXPECT_EQ(summary->playerOneScore->scoreLabel->text(), std::to_string(c.left));
        // The condition is never true, so the full two seconds pass. The end reason and the
        // counter are then checked before a button is tapped, which shows that completion does not
        // depend on how the players leave.
        RunUntil([] { return false; }, 2.0);
        EXPECT_EQ(EndReason(), FirstToFiveViewManager::kMetagameCompleted);
        EXPECT_EQ(SaveFileUtils::store().Load<int>(FirstToFiveViewManager::kTimesCompletedMetagameKey, 0), before + 1)
            << "one increment per completed match";
        summary->TapExitButton();
        // Leaving by the exit button must report exactly one exit, and the next check makes sure
        // it is not taken for a rematch as well.
        ASSERT_TRUE(RunUntil([&] { return closed > 0 && exits == 1; }));
        EXPECT_EQ(rematches, 0);
        engine::Destroy(&match->gameObject());
        test->RunFrames(1);
    }
    // Checked once after the loop: the case with 4 rounds is the one that has an even count.
    EXPECT_TRUE(test->log().Contains(FirstToFiveViewManager::kEvenRoundsWarning));
}

// Runs a 3-round match at normal speed, where the target is 2, so the wins 4 to 1 and 5 to 0
// finish it in two games.
TEST_F(FirstToFiveViewManagerTest, BoxPickBadgesPlayedListAndTimings) {
    SkipPlacement();
    OpenMatch(3);
    ASSERT_TRUE(RunUntil([&] { return ReadyBoxes() != nullptr; }));
    const double pickStart = Now();
    // Every game is new on the first pick; three distinct games are offered.
    GameBoxesBehaviour* boxes = match->boxes();
    std::set<int> indexes;
    for (const auto& box : boxes->boxesForBreak) {
        // An index of -1 marks a box without a game; on the first pick each box must hold one.
        ASSERT_NE(box->index, -1);
        indexes.insert(box->index);
        auto* icon = box->gameParent->GetComponentInChildren<GameSelectionIcon>(true);
        ASSERT_NE(icon, nullptr);
        EXPECT_TRUE(icon->isNew);
    }
    EXPECT_EQ(indexes.size(), 3u);
    RunUntil([] { return false; }, 1.0);  // the shuffle's second
    auto picked = BreakAGameBox();
    ASSERT_NE(picked, nullptr);
    ASSERT_TRUE(RunUntil([&] { return match->runningMiniGame() != nullptr; }));
    EXPECT_NEAR(Now() - pickStart, 1.0 + 3.0, 0.1) << "the shuffle's 1 s (the players broke a box then), then 3 s";
    EXPECT_FALSE(arInput->gameObject().activeSelf()) << "the camera input is off while a game runs";
    EXPECT_FALSE(match->gameObject().activeSelf());
    EXPECT_FALSE(events->gameObject().activeSelf());
    ASSERT_TRUE(RunUntil([&] { return PlayingCore() != nullptr; }));
    EndGame(4, 1);
    ASSERT_TRUE(RunUntil([&] { return Top<MetaGameSummaryView>() != nullptr; }));
    const double summaryAt = Now() + View::kTransitionDuration;  // open once faded in
    EXPECT_TRUE(events->gameObject().activeSelf()) << "the landing's input is back";
    // The played games are stored as a JSON array of game names, so after one finished game it
    // holds exactly the picked one.
    auto played = nlohmann::json::parse(PlayerPrefsStore::store().GetString(FirstToFiveViewManager::kPlayedMiniGameIdsKey));
    EXPECT_EQ(played, nlohmann::json::array({GameIdMethods::Name(picked->id)}));
    // Stars and confetti come 1 s after the summary; the next box pick 4 s after it.
    MetaGameSummaryView* summary = Top<MetaGameSummaryView>();
    ASSERT_TRUE(RunUntil([&] { return summary->playerOneScore->stars[0]->activeSelf(); }));
    EXPECT_NEAR(Now() - summaryAt, 1.0, 0.1);
    EXPECT_TRUE(summary->playerOneScore->confetti->activeSelf());
    // Player two lost the game 4 to 1, so this panel gets neither confetti nor a star.
    EXPECT_FALSE(summary->playerTwoScore->confetti->activeSelf());
    EXPECT_FALSE(summary->playerTwoScore->stars[0]->activeSelf());
    // The target for 3 rounds is (3 + 1) / 2 = 2: slots 0 and 1 stay, and index 2 is the first one
    // hidden.
    EXPECT_FALSE(summary->playerOneScore->starContainers[2]->activeSelf()) << "two slots for 3 rounds";
    ASSERT_TRUE(RunUntil([&] { return ReadyBoxes() != nullptr; }));
    EXPECT_NEAR(Now() - summaryAt, 4.0, 0.1);
    // The played game is not offered again, and it lost its new-game badge.
    for (const auto& box : match->boxes()->boxesForBreak) {
        // On later picks a box may be empty, unlike on the first one, so those are passed over
        // here.
        if (box->index == -1) continue;
        auto* icon = box->gameParent->GetComponentInChildren<GameSelectionIcon>(true);
        EXPECT_TRUE(icon->isNew);
    }
    ASSERT_NE(BreakAGameBox(), picked);
    ASSERT_TRUE(RunUntil([&] { return PlayingCore() != nullptr; }));
    // The second win brings player one to the target of 2, so this summary goes on to the winner
    // instead of another pick.
    EndGame(5, 0);
    ASSERT_TRUE(RunUntil([&] { return Top<MetaGameSummaryView>() != nullptr; }));
    const double lastSummaryAt = Now() + View::kTransitionDuration;
    ASSERT_TRUE(RunUntil([&] { return Top<MetaGameSummaryView>()->showsWinner(); }));
    EXPECT_NEAR(Now() - lastSummaryAt, 3.5, 0.1) << "0.5 + 0.5 + 2.5 s";
}

TEST_F(FirstToFiveViewManagerTest, FastGamesDivideTheWaitsByThree) {
    DebugOptions::Current()->SetFastGames(true);
    SkipPlacement();
    OpenMatch(3);
    PlayRound(1, 0);
    // In real (unscaled) time: the summary's fade, its 4 s and no box pick, all three times faster.
    const double summaryAt = engine::Time::unscaledTime();
    ASSERT_TRUE(RunUntil([&] { return match->runningMiniGame() != nullptr; }));
    // The 4 s wait shrinks to about 1.33 s, and the fade to a third of its length; the tight
    // tolerance would expose an extra wait for a box.
    EXPECT_NEAR(engine::Time::unscaledTime() - summaryAt, (View::kTransitionDuration + 4.0) / 3.0, 0.05)
        << "the next game is picked at once";
    // The fast game ends by itself; the test ends between games, with no game scene loaded.
    ASSERT_TRUE(RunUntil([&] { return Top<MetaGameSummaryView>() != nullptr; }));
}

// A stopped game must leave no trace: no point, no played entry, no completed match and no kept
// videos, yet the landing has to come back.
TEST_F(FirstToFiveViewManagerTest, StopButtonEndsTheMatchWithoutSummary) {
    SkipPlacement();
    // Gives the registry something to lose; with an empty one the later check would pass whatever
    // the match did.
    MetaGameVideoManager::metaGameVideoIds = {"video-1"};
    const int before = SaveFileUtils::store().Load<int>(FirstToFiveViewManager::kTimesCompletedMetagameKey, 0);
    OpenMatch(3);
    ASSERT_TRUE(RunUntil([&] { return ReadyBoxes() != nullptr; }));
    auto picked = BreakAGameBox();
    ASSERT_TRUE(RunUntil([&] { return PlayingCore() != nullptr; }));
    // The third argument ends the game as stopped by the player, so its score of 3 to 0 must not
    // become a match point.
    EndGame(3, 0, true);
    ASSERT_TRUE(RunUntil([&] { return closed > 0; }));
    EXPECT_EQ(match->leftPlayerTotalScore, 0) << "no match point";
    EXPECT_TRUE(match->playedMiniGames.empty());
    EXPECT_TRUE(MetaGameVideoManager::metaGameVideoIds.empty()) << "the match's videos are deleted";
    EXPECT_EQ(EndReason(), "user_quit_" + GameIdMethods::Name(picked->id));
    EXPECT_EQ(exits, 0);
    // With the empty list as default, a key that was not written and a stored empty list both
    // pass.
    EXPECT_EQ(PlayerPrefsStore::store().GetString(FirstToFiveViewManager::kPlayedMiniGameIdsKey, "[]"), "[]")
        << "a stopped game does not count as played";
    EXPECT_EQ(SaveFileUtils::store().Load<int>(FirstToFiveViewManager::kTimesCompletedMetagameKey, 0), before);
    EXPECT_TRUE(landing->gameObject().activeSelf());
    EXPECT_TRUE(events->gameObject().activeSelf());
}

// Tries two game scenes that cannot be played and expects the same end reason and the same return
// to the landing for both. The log check after the loop covers the case of a scene without a game
// core.
TEST_F(FirstToFiveViewManagerTest, GamesThatCannotRunLeadBackToTheLanding) {
    SkipPlacement();
    for (const char* scene : {"MissingGame", "NoCoreGame"}) {
        SCOPED_TRACE(scene);
        // With a single game on the tile, the automatic pick has no other game to fall back on.
        tile->miniGames = {Game(GameId::RezOzovida, scene)};
        GameRandomizer::ResetState();  // the choice keeps its games while the meta game stays the same
        DebugOptions::Current()->SetFastGames(true);
        OpenMatch(3);
        ASSERT_TRUE(RunUntil([&] { return closed > 0; }));
        EXPECT_EQ(EndReason(), FirstToFiveViewManager::kMiniGameFailed);
        EXPECT_TRUE(landing->gameObject().activeSelf());
        EXPECT_TRUE(events->gameObject().activeSelf());
        EXPECT_FALSE(arInput->gameObject().activeSelf());
        engine::Destroy(&match->gameObject());
        test->RunFrames(2);
        // Taken after the match is destroyed, so a game scene left behind by the failed start
        // would show up as a second scene.
        EXPECT_EQ(test->scenes().sceneCount(), 1) << "only the landing is loaded";
    }
    EXPECT_TRUE(test->log().Contains(FirstToFiveViewManager::kNoCoreError));
}

TEST_F(FirstToFiveViewManagerTest, OneGameTilePlaysItAgainInEveryRound) {
    DebugOptions::Current()->SetFastGames(true);
    SkipPlacement();
    // The rule against repeats runs out of games after the first round; the pick must then reuse
    // the game rather than fail.
    tile->miniGames = {Game(GameId::RezOzovida)};
    OpenMatch(3);
    PlayRound(1, 0);
    ASSERT_TRUE(RunUntil([&] { return Top<MetaGameSummaryView>() == nullptr; }));
    PlayRound(2, 0);
    // The list records plays, not distinct games, so the same game stands in it twice. Two wins
    // also reach the target of 2 for 3 rounds.
    EXPECT_EQ(match->playedMiniGames.size(), 2u);
    EXPECT_EQ(match->leftPlayerTotalScore, 2);
    EXPECT_FALSE(test->log().Contains(FirstToFiveViewManager::kNoGameError));
}

TEST_F(FirstToFiveViewManagerTest, PlacementInstructionShowsOnceAndPassesWithoutATiltSensor) {
    OpenMatch(3);
    test->RunFrames(2);
    ASSERT_NE(Top<FirstTimeSetupInstructionView>(), nullptr);
    // The key is already set while the instruction is on screen, so showing it counts, not
    // finishing it.
    EXPECT_EQ(PlayerPrefsStore::store().GetInt(FirstToFiveViewManager::kShownFirstTimeSetupInstructionKey), 1);
    const double opened = Now();
    // The limit of 20 s leaves room above the 9 s expected, so a late screen fails on the measured
    // time below.
    ASSERT_TRUE(RunUntil([&] { return Top<CostumeSetupView>() != nullptr; }, 20.0));
    EXPECT_NEAR(Now() - opened, 6.0 + 3.0, 0.2) << "6 s without a sensor, then 3 s of the ready animation";
    EXPECT_TRUE(arInput->gameObject().activeSelf());
    // Leaving at the costume setup; the next match skips the instruction.
    Top<CostumeSetupView>()->OnTapBackButton();
    ASSERT_TRUE(RunUntil([&] { return closed > 0; }));
    EXPECT_EQ(EndReason(), FirstToFiveViewManager::kGameSetup);
    engine::Destroy(&match->gameObject());
    test->RunFrames(1);
    OpenMatch(3);
    test->RunFrames(2);
    // The stored key from the first match is what leads straight to the costume setup here.
    EXPECT_NE(Top<CostumeSetupView>(), nullptr);
}

TEST_F(FirstToFiveViewManagerTest, SafetyWarningClosesAfterItsDurationThenTheBoxPickOpens) {
    SkipPlacement();
    GlobalConfig::instance().playSafetyWarningBeforeAllMetagame = true;
    OpenMatch(3);
    ASSERT_TRUE(RunUntil([&] { return Top<SafetyWarningInstructionView>() != nullptr; }));
    const double opened = Now();
    ASSERT_TRUE(RunUntil([&] { return match->boxes() != nullptr; }));
    // The screen's time is 5 s plus its fade. The label reaches 1 after four of those seconds and
    // keeps it until the screen closes.
    EXPECT_NEAR(Now() - opened, 5.0 + View::kTransitionDuration, 0.15);
    EXPECT_EQ(Top<SafetyWarningInstructionView>(), nullptr);
}

// The back key on every screen of the road: the match leaves with that step's reason, every screen
// closes and the landing's input is on.
TEST_F(FirstToFiveViewManagerTest, BackKeyLeavesFromEveryScreen) {
    // The reason is the end reason expected when leaving at this screen; reached tells when the
    // screen is there to receive the key.
    struct Step {
        const char* reason;
        std::function<bool()> reached;
    };
    GlobalConfig::instance().playSafetyWarningBeforeAllMetagame = true;
    const std::vector<Step> steps = {
        {FirstToFiveViewManager::kDeviceSetup, [&] { return Top<FirstTimeSetupInstructionView>() != nullptr; }},
        {FirstToFiveViewManager::kGameSetup, [&] { return Top<CostumeSetupView>() != nullptr; }},
        {FirstToFiveViewManager::kSafetyWarning, [&] { return Top<SafetyWarningInstructionView>() != nullptr; }},
        {FirstToFiveViewManager::kGameSelection, [&] { return ReadyBoxes() != nullptr; }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.reason);
        // A value of 0 makes the placement instruction appear, which the first step needs; 1 skips
        // it for the others. The std::string is needed because comparing two char pointers would
        // compare addresses, not text.
        PlayerPrefsStore::store().SetInt(FirstToFiveViewManager::kShownFirstTimeSetupInstructionKey,
                                         step.reason == std::string(FirstToFiveViewManager::kDeviceSetup) ? 0 : 1);
        OpenMatch(3);
        // Later steps pass through the screens before them, such as the 5 s warning ahead of the
        // box pick, hence the long limit.
        ASSERT_TRUE(RunUntil(step.reached, 30.0));
        test->PressKey(engine::KeyCode::Escape);
        ASSERT_TRUE(RunUntil([&] { return closed > 0; }));
        EXPECT_EQ(EndReason(), step.reason);
        // No boxes may be left, whichever screen the match was on when the key came.
        EXPECT_EQ(match->boxes(), nullptr);
        EXPECT_FALSE(arInput->gameObject().activeSelf());
        EXPECT_TRUE(events->gameObject().activeSelf());
        EXPECT_EQ(landing->TopView(), gallery);
        engine::Destroy(&match->gameObject());
        test->RunFrames(1);
    }
    // The winner screen: the back key is its exit.
    GlobalConfig::instance().playSafetyWarningBeforeAllMetagame = false;
    DebugOptions::Current()->SetFastGames(true);
    // One round has the target (1 + 1) / 2 = 1, so a single win leads to the winner screen.
    OpenMatch(1);
    PlayRound(1, 0);
    ASSERT_TRUE(RunUntil([&] { return Top<MetaGameSummaryView>()->showsWinner(); }));
    test->PressKey(engine::KeyCode::Escape);
    ASSERT_TRUE(RunUntil([&] { return exits == 1; }));
    EXPECT_EQ(landing->TopView(), gallery);
    EXPECT_TRUE(events->gameObject().activeSelf());
}

TEST_F(FirstToFiveViewManagerTest, RematchClearsVideosAndAsksForANewMatch) {
    DebugOptions::Current()->SetFastGames(true);
    SkipPlacement();
    OpenMatch(1);
    PlayRound(0, 2);
    MetaGameSummaryView* summary = Top<MetaGameSummaryView>();
    ASSERT_TRUE(RunUntil([&] { return summary->showsWinner(); }));
    // Registered after the winner is shown, so it is the rematch tap, not the match before it,
    // that has to empty the list.
    MetaGameVideoManager::metaGameVideoIds = {"video-2"};
    summary->TapRematchButton();
    // The match asks for a new one through this count; the exit count must stay at zero, because a
    // rematch does not return to the landing as an exit does.
    ASSERT_TRUE(RunUntil([&] { return rematches == 1; }));
    EXPECT_EQ(exits, 0);
    EXPECT_TRUE(MetaGameVideoManager::metaGameVideoIds.empty());
    EXPECT_EQ(Events("tap_rematch_meta_game").size(), 1u);
}

}  // namespace
}  // namespace Fizzmoor::Common

namespace Fizzmoor::Common {
namespace {

// A box broken within the shuffle's first second still picks its game (it used to be lost, and the
// pick then waited for ever).
TEST_F(FirstToFiveViewManagerTest, BoxBrokenInTheShufflesFirstSecondStillPicks) {
    SkipPlacement();
    OpenMatch(3);
    ASSERT_TRUE(RunUntil([&] { return ReadyBoxes() != nullptr; }));
    const double shuffleStart = Now();
    GameBoxesBehaviour* boxes = match->boxes();
    for (const auto& box : boxes->boxesForBreak) {
        if (box->index == -1) continue;
        // Breaks the first box that holds a game right at the start of the shuffle, without the
        // one-second wait used by the normal pick.
        box->OnBroken();
        break;
    }
    ASSERT_TRUE(RunUntil([&] { return match->runningMiniGame() != nullptr; }, 10.0));
    // The 3 s run from the end of the shuffle, not from the break: a box broken at 0 s still
    // starts its game after 4 s, not 3.
    EXPECT_NEAR(Now() - shuffleStart, 1.0 + 3.0, 0.1);
    // The game is listed as soon as it is picked, while its result is still open; stopping it
    // takes it out of the list again.
    EXPECT_EQ(match->playedMiniGames.size(), 1u);
    ASSERT_TRUE(RunUntil([&] { return PlayingCore() != nullptr; }));
    // Stopping the game closes the match, so the test does not end with a game still playing.
    EndGame(0, 0, true);
    ASSERT_TRUE(RunUntil([&] { return closed > 0; }));
}

}  // namespace
}  // namespace Fizzmoor::Common

namespace Fizzmoor::Common {
namespace {

// The winner screen's video button opens the export screen over it (and its back returns there);
// leaving the match by exit, rematch, the stop button or a back button after a round deletes the
// match's video files and empties the registry.
TEST_F(FirstToFiveViewManagerTest, TheMatchVideosAreShownFromTheWinnerAndDeletedWhenTheMatchIsLeft) {
    using Location = SessionFileManager::Location;
    SkipPlacement();
    // Registry entries are ids; this turns one into the temporary file that has to disappear with
    // it.
    auto videoFile = [](const std::string& id) {
        return SessionFileManager::GetLocalSessionVideoPath(id, SceneRecorder::Quality::P720, Location::Temp);
    };
    auto registerVideos = [&] {
        MetaGameVideoManager::metaGameVideoIds = {"local_highlight"};
        MetaGameVideoManager::miniGameVideoIds = {"local_game1", "local_game2"};
        // Writes four files but registers three ids. The fourth, local_other, is the control that
        // shows deletion goes by the registry and not by folder.
        for (const char* id : {"local_highlight", "local_game1", "local_game2", "local_other"}) {
            std::filesystem::create_directories(std::filesystem::path(videoFile(id)).parent_path());
            std::ofstream(videoFile(id), std::ios::binary) << "video " << id;
        }
    };
    enum class Leave { Exit, Rematch, Stop, BackAtTheNextPick };
    for (Leave leave : {Leave::Exit, Leave::Rematch, Leave::Stop, Leave::BackAtTheNextPick}) {
        SCOPED_TRACE(static_cast<int>(leave));
        registerVideos();
        // The stop and the next pick use 3 rounds: with the target at 2, one win leaves the match
        // open for another pick. Exit and rematch need the winner screen, which one round reaches
        // after a single win.
        OpenMatch(leave == Leave::Stop || leave == Leave::BackAtTheNextPick ? 3 : 1);
        match->videoExportViewTemplate = VideoExportViewTemplate::Make();
        if (leave == Leave::BackAtTheNextPick) {
            // Left after a round: the round's videos would otherwise be offered by the next match.
            PlayRound(1, 0);
            ASSERT_TRUE(RunUntil([&] { return ReadyBoxes() != nullptr; }));
            // The videos must outlive the round, because the winner screen offers them later; they
            // go when the match is left.
            EXPECT_EQ(MetaGameVideoManager::miniGameVideoIds.size(), 2u);
            match->boxes()->TapBackButton();
            ASSERT_TRUE(RunUntil([&] { return closed > 0; }));
            EXPECT_EQ(EndReason(), FirstToFiveViewManager::kGameSelection);
        } else if (leave == Leave::Stop) {
            ASSERT_TRUE(RunUntil([&] { return ReadyBoxes() != nullptr; }));
            ASSERT_NE(BreakAGameBox(), nullptr);
            ASSERT_TRUE(RunUntil([&] { return PlayingCore() != nullptr; }));
            EndGame(1, 0, true);
            ASSERT_TRUE(RunUntil([&] { return closed > 0; }));
        } else {
            PlayRound(1, 0);
            MetaGameSummaryView* summary = Top<MetaGameSummaryView>();
            ASSERT_TRUE(RunUntil([&] { return summary->showsWinner(); }));
            summary->ShowSessionThumbnailCollages();
            ASSERT_TRUE(RunUntil([&] { return Top<VideoExportView>() != nullptr; }));
            EXPECT_EQ(Events("view_collage_export").size(), 1u);
            EXPECT_EQ(MetaGameVideoManager::miniGameVideoIds.size(), 2u) << "the export screen gets the match's videos";
            Top<VideoExportView>()->TapLeaveButton();
            // Compares with the same summary object, so going back has to uncover the old winner
            // screen and not build a new one.
            ASSERT_TRUE(RunUntil([&] { return Top<MetaGameSummaryView>() == summary; }));
            if (leave == Leave::Exit) summary->TapExitButton();
            else summary->TapRematchButton();
            // The sum accepts either way out but not both; the exit count below then tells which
            // one it was.
            ASSERT_TRUE(RunUntil([&] { return exits + rematches == 1; }));
            EXPECT_EQ(exits, leave == Leave::Exit ? 1 : 0);
        }
        EXPECT_TRUE(MetaGameVideoManager::metaGameVideoIds.empty());
        EXPECT_TRUE(MetaGameVideoManager::miniGameVideoIds.empty());
        // An emptied registry alone is not enough: the files are looked up on disk, since a
        // forgotten id would leave its file behind.
        for (const char* id : {"local_highlight", "local_game1", "local_game2"}) {
            EXPECT_FALSE(std::filesystem::exists(videoFile(id))) << id;
        }
        EXPECT_TRUE(std::filesystem::exists(videoFile("local_other"))) << "a video of no match stays";
        engine::Destroy(&match->gameObject());
        test->RunFrames(1);
        // The event counts start from zero for the next case; otherwise the rematch case would
        // find two export events and fail its check for one.
        product->ClearRecords();
    }
}

}  // namespace
}  // namespace Fizzmoor::Common

namespace Fizzmoor::Common {
namespace {

// A match closed while its game's scene is still loading ends its hand-off there: the routine
// neither touches the gone match when the load completes nor lives on with the load (it used to
// stay alive with the game it held, a leak at the end of such a test).
TEST_F(FirstToFiveViewManagerTest, AMatchClosedWhileItsGameLoadsLeavesNothingBehind) {
    SkipPlacement();
    OpenMatch(3);
    ASSERT_TRUE(RunUntil([&] { return ReadyBoxes() != nullptr; }));
    // A weak pointer, so that the test itself does not keep the game alive and spoil the check at
    // the end.
    std::weak_ptr<const ActivityBase> picked = BreakAGameBox();
    ASSERT_FALSE(picked.expired());
    ASSERT_TRUE(RunUntil([&] { return match->runningMiniGame() != nullptr; }));
    // The running game is set before its scene has loaded, and this gap is the moment the test
    // needs; a core found here would mean the match was destroyed too late.
    ASSERT_EQ(engine::FindObjectOfType<PartyGameCore>(), nullptr) << "still loading";
    engine::Destroy(&match->gameObject());
    // The fixture's pointer would otherwise keep pointing at the destroyed match.
    match = nullptr;
    test->RunFrames(1);
    // The load is not stopped by the match's end, so the test waits for it: its completion is when
    // a leftover routine would reach for the match.
    ASSERT_TRUE(RunUntil([&] { return engine::FindObjectOfType<PartyGameCore>(true) != nullptr; })) << "the load completes";
    test->RunFrames(2);
    // The tile's list owns the game too. Once it and the randomizer have let go, a pointer that
    // has not expired means something else still holds the game.
    tile->miniGames.clear();
    GameRandomizer::ResetState();  // the weights hold every game for the app run
    EXPECT_TRUE(picked.expired()) << "nothing holds the game any more";
}

}  // namespace
}  // namespace Fizzmoor::Common
