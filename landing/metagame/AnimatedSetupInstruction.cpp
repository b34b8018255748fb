#include "landing/metagame/AnimatedSetupInstruction.h"

#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"
#include "foundation/localisation/LocalizationExtensions.h"
#include "foundation/storage/SaveFileUtils.h"
#include "landing/metagame/IntroPlay.h"

#include <cmath>
#include <map>
#include <string>

namespace Fizzmoor::Common {

float AnimatedSetupInstruction::GetAnimationTimeForGame(const ActivityBase* gameWithIntro) {
    if (!gameWithIntro) return 0.0f;
    const IntroPlay* intro = IntroPlay::Find(gameWithIntro->introPlayAnimation);
    if (!intro) return 0.0f;
    int shown = GetTimesShown(gameWithIntro->id);
    int plays = shown == 0 ? 4 : (shown <= 3 ? 3 : 2);
    // In double, so that 2.2 x 4 is 8.8 and rounds up to 9, not to 9 from 8.8000001.
    double seconds = static_cast<double>(intro->animationClip.length) * plays;
    double rounded = std::ceil(seconds - 1e-4);
    return static_cast<float>(rounded);
}

int AnimatedSetupInstruction::GetTimesShown(GameId gameId) {
    try {
        auto counts = SaveFileUtils::GetSaveFileDictionary<std::string, int>(kTimesShownKey);
        auto it = counts.find(GameIdMethods::Name(gameId));
        return it == counts.end() ? 0 : it->second;
    } catch (const std::exception& error) {
        engine::LogError(std::string("AnimatedSetupInstruction: cannot read the showings: ") + error.what());
        return 0;
    }
}

void AnimatedSetupInstruction::IncrementAndSetTimesShown(GameId gameId) {
    try {
        SaveFileUtils::SetSaveFileDictionaryValue<std::string, int>(kTimesShownKey, GameIdMethods::Name(gameId),
                                                                    GetTimesShown(gameId) + 1);
    } catch (const std::exception& error) {
        engine::LogError(std::string("AnimatedSetupInstruction: cannot store the showings: ") + error.what());
    }
}

void AnimatedSetupInstruction::OnStarted() {
    if (!game) return;
    if (titleLabel) titleLabel->SetText(game->name());
    if (instructionLabel) instructionLabel->SetText(game->GetShortRuleText());
    if (const IntroPlay* intro = IntroPlay::Find(game->introPlayAnimation)) {
        animationTime = GetAnimationTimeForGame(game.get());
        IncrementAndSetTimesShown(game->id);
        if (intro->figuresTemplate.build) engine::Instantiate(intro->figuresTemplate, animationContainer.get());
    }
    ShowCountdown();
    StartCountdown();
}

void AnimatedSetupInstruction::StartCountdown() { Countdown().Forget("AnimatedSetupInstruction countdown"); }

engine::Task<void> AnimatedSetupInstruction::Countdown() {
    engine::CancellationToken lifetime = destroyCancellationToken();
    while (animationTime > 1.0f) {
        co_await engine::Delay(1.0, lifetime);
        animationTime -= 1.0f;
        ShowCountdown();
    }
}

void AnimatedSetupInstruction::ShowCountdown() {
    if (!countdownLabel) return;
    countdownLabel->SetText(
        LocalizationExtensions::GetTableString(kCountdownKey, LocalizationTableName::Main, {engine::FormatArgument(animationTime)}));
}

}  // namespace Fizzmoor::Common
