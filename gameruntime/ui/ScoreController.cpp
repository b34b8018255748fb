/*
 * Keeps the running score and passes each change on: first to the two change notifications, then
 * to the scoreboard, and last to an optional floating label. Start makes the scoreboard from its
 * template if none was set, and subscribes to the fetched best score, which sets the record that
 * later changes are measured against.
 */
#include "gameruntime/ui/ScoreController.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "foundation/config/PlatformUtils.h"
#include "gameruntime/ui/HighScoreSource.h"
#include "gameruntime/ui/PopScore.h"
#include "gameruntime/scores/Scoreboard.h"

#include <cmath>
#include <string>

namespace Fizzmoor::Common {

void ScoreController::OnStarted() {
    if (!scoreboard && scoreboardTemplate) {
        // The template's own placement, at this controller's depth.
        engine::GameObject& probe = engine::Instantiate(*scoreboardTemplate);
        glm::vec3 position = probe.transform().position();
        position.z = transform().position().z;
        probe.transform().SetPosition(position);
        scoreboard = probe.GetComponentInChildren<Scoreboard>(true);
    }
    // A single-player core's fetched best score becomes the personal record.
    if (HighScoreSource* core = engine::FindObjectOfType<HighScoreSource>(true)) {
        // The callback captures this, so the subscription is tied to the controller's destroy
        // token.
        core->fetchedHighScore()
            .Subscribe([this](const float& highScore) { UpdatePersonalRecord(highScore); })
            .AddTo(destroyCancellationToken());
    }
}

void ScoreController::OnFrame() {
    if constexpr (!PlatformUtils::isProduction && !PlatformUtils::isAppleBuild) {
        if (engine::Input::KeyDown(engine::KeyCode::Return)) UpdateScore(500);
    }
}

void ScoreController::UpdateScore(int32_t scoreDelta, const std::optional<PopScoreConfig>& config) {
    prevScore = score;
    score += scoreDelta;
    // Score and prevScore are already updated here, so a listener that reads them sees the new
    // state.
    onScoreUpdated.Publish(scoreDelta);
    scoreUpdated.Invoke(score, scoreDelta);

    if (Scoreboard* board = scoreboard.get()) {
        bool animated = false;
        // With a record of 100, going from 90 to 110 plays the celebration and animates the board;
        // a further +10 starts from 110, already above the record, and just animates. A record of
        // 0 means none is known, so nothing is celebrated.
        if (personalRecord > 0 && scoreDelta > 0 && score > personalRecord) {
            animated = true;
            if (prevScore <= personalRecord) board->PlayBreakRecordAnimation();
        }
        board->UpdateScore(std::to_string(score), animated);
    }

    if (config) {
        engine::GameObject& made = engine::Instantiate(config->templateObject);
        made.transform().SetPosition(config->position);
        if (PopScore* pop = made.GetComponentInChildren<PopScore>(true)) {
            // PopScore reads these once, at its start, so they have to be in place before it
            // starts.
            pop->score = config->displayScore;
            pop->overrideColor = config->overrideColor;
        }
    }
}

void ScoreController::UpdatePersonalRecord(float highScore) {
    // Rounding NaN or infinity to an integer has no defined result, so the old record is kept.
    // Finite halves round away from zero: 12.5 becomes 13.
    if (!std::isfinite(highScore)) {
        engine::LogWarning("ScoreController: a best score that is not a number is ignored");
        return;
    }
    personalRecord = static_cast<int32_t>(std::lround(highScore));
}

}  // namespace Fizzmoor::Common
