#pragma once

#include "engine/async/Task.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "foundation/analytics/ActivityBase.h"
#include "foundation/util/GameState.h"
#include "gameruntime/definitions/BestOfNMetagameConfig.h"
#include "landing/gallery/BaseMetaGameViewManager.h"
#include "landing/metagame/GameRandomizer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine

namespace Fizzmoor::Common {

class ARInputConfig;
class GameBoxesBehaviour;
class PartyGameCore;
class RBGameEventChannel;

// One two-player best-of-N party match, from the landing's tile until the players leave it: the
// placement instruction (first use), the costume setup, the optional safety warning, then rounds
// of box pick, mini-game and round summary until a player holds enough match points, then the
// winner screen with exit, rematch and the highlight video. Every step's back button leaves the
// match. Main thread; every wait is a routine on the frame loop in scaled game time.
class FirstToFiveViewManager : public BaseMetaGameViewManager {
public:
    using Game = std::shared_ptr<const ActivityBase>;

    static constexpr const char* kShownFirstTimeSetupInstructionKey = "shownFirstTimeSetupInstruction";
    static constexpr const char* kPlayedMiniGameIdsKey = "playedBazaarPartyMiniGameIds";
    static constexpr const char* kShouldShowBetaSurveyKey = "shouldShowBazaarPartyBetaSurvey";
    static constexpr const char* kTimesCompletedMetagameKey = "kTimesCompletedMetagame";
    static constexpr const char* kNoGameError = "Cannot select a game to play";
    static constexpr const char* kNoCoreError = "PartyGameCore not found";
    static constexpr const char* kNoUiManagerError = "PartyGameUIManager not found";
    static constexpr const char* kEvenRoundsWarning = "Best of X configured to even number; ties are more likely...";
    // Reasons sent with the metagame's end.
    static constexpr const char* kDeviceSetup = "deviceSetup";
    static constexpr const char* kGameSetup = "gameSetup";
    static constexpr const char* kSafetyWarning = "safetyWarning";
    static constexpr const char* kGameSelection = "gameSelection";
    static constexpr const char* kMetagameCompleted = "metagameCompleted";
    static constexpr const char* kMiniGameFailed = "miniGameFailed";
    static constexpr double kPickRevealSeconds = 3.0;
    static constexpr double kShuffleStartSeconds = 1.0;

    std::shared_ptr<RBGameEventChannel> rbGameEventChannel;
    engine::Prefab firstTimeSetupInstructionViewTemplate;
    engine::Prefab costumeSetupView;
    engine::Prefab setupTipsViewTemplate;
    engine::Prefab safetyWarningInstructionView;
    engine::Prefab boxesViewTemplate;
    engine::Prefab metaGameSummaryViewTemplate;
    engine::Prefab rootViewTemplate;
    std::shared_ptr<BestOfNMetagameConfig> bestOfNConfig = std::make_shared<BestOfNMetagameConfig>();
    engine::Prefab videoExportViewTemplate;
    std::shared_ptr<engine::AudioClip> gameEndSfx;
    engine::Ref<engine::AudioSource> audioSource;
    bool alwaysShowFirstTimeSetupInstruction = false;
    // Scene content: made in the landing scene (and kept there for later matches) when the loaded
    // scenes hold no camera input.
    engine::Prefab cameraInputTemplate;
    // Scene content: the box icon of a game whose definition carries none; none leaves it empty.
    std::function<engine::Prefab(const ActivityBase&)> gameIconTemplateFor;
    int32_t leftPlayerTotalScore = 0;
    int32_t rightPlayerTotalScore = 0;
    engine::Ref<ARInputConfig> arInput;
    std::vector<Game> playedMiniGames;
    std::vector<Game> allMiniGames;

    // Match points needed to win: half the round count, rounded up.
    static int32_t TargetForRounds(int32_t numberOfRounds);

    void OpenRootView();
    engine::Task<void> OpenFirstTimeSetupInstructionView();
    engine::Task<void> OpenGameSetupView();
    engine::Task<void> OpenSetupTipsView();
    engine::Task<void> OpenSafetyWarningInstructionView();
    engine::Task<void> OpenMiniGameSelectionView();
    // Three draws, shuffled; none entries (null) once the candidates run out. Consumes them.
    std::vector<GameRandomizer::WeightedGame*> RandomlySelectThreeGames(std::vector<Game>& gameCandidates);
    void SetupPreviewGameIcons(const std::vector<Game>& previewGames, GameBoxesBehaviour& boxesView);
    void SetupBreakBoxes(const std::vector<Game>& selectedGames, GameBoxesBehaviour& boxesView);
    engine::Task<void> OpenMiniGameScene(Game miniGame);
    // What the match reads of a game when its exit event fires.
    struct MiniGameResult {
        GameState state = GameState::Initializing;
        bool endByUser = false;
        int32_t playerOneScore = 0;
        int32_t playerTwoScore = 0;
    };
    engine::Task<void> HandleMiniGameEnd(Game miniGame, MiniGameResult result);
    bool CheckIsMetaGameEnded() const;
    engine::Task<void> ShowMetagameSummaryView(Game miniGame, bool isGameEnded, int32_t playerOneMiniGameScore,
                                               int32_t playerTwoMiniGameScore);
    engine::Task<void> ShowVideoExportView();
    void TrackMetagameCompleted(const std::string& gameEndedOn);

    // The match's box pick while one is up; null otherwise.
    GameBoxesBehaviour* boxes() const { return boxes_.get(); }
    // The game whose scene is loaded; null between games.
    const Game& runningMiniGame() const { return runningGame_; }

    BestOfNMetagameConfig* partyMatchConfig() override { return bestOfNConfig.get(); }
    std::vector<TemplateField> TemplateFields() const override;
    void OnCreated() override;
    void OnStarted() override;
    void OnFrame() override;

private:
    template <class T>
    T* MakeView(const engine::Prefab& prefab, bool destroyWhenClosed);
    void LeaveAtStep(const std::string& stepName);
    engine::Task<void> ExitFromWinner();
    engine::Task<void> RematchFromWinner();
    engine::Task<void> AbandonAfterFailedGame(Game miniGame, std::string reason, bool unload);
    engine::Task<void> UnloadMiniGame(Game miniGame);
    void SetCameraInput(bool on);
    void DestroyBoxes();
    void HandToGame(GameRandomizer::WeightedGame* pick);
    std::vector<std::string> PlayedIds() const;

    engine::Ref<GameBoxesBehaviour> boxes_;
    Game runningGame_;
    bool leaving_ = false;
    bool costumeSetupOpened_ = false;
};

}  // namespace Fizzmoor::Common
