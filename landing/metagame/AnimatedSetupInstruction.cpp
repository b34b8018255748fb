/*
 * Builds the instruction panel, works out how long it lasts and runs its countdown. When the panel
 * starts, it fills in the texts, takes its time from the intro clip and the stored number of
 * showings, adds one to that number, and creates the figures. A coroutine then lowers
 * animationTime second by second and refreshes the label after each step. The save file carries
 * the number of showings from one panel to the next.
 */
#include "landing/metagame/AnimatedSetupInstruction.h"

#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "foundation/localisation/LocalizationExtensions.h"
#include "foundation/storage/SaveFileUtils.h"
#include "landing/metagame/IntroPlay.h"

#include <cmath>
#include <map>
#include <string>

namespace Fizzmoor::Common {
namespace {

// Both anchors are at the parent's middle, so the positions given in Template are offsets from the
// centre.
engine::ui::RectTransform& Box(engine::GameObject& object, glm::vec2 size, glm::vec2 position) {
    auto& rect = engine::ui::RectTransform::Of(object);
    rect.SetAnchorMin({0.5f, 0.5f});
    rect.SetAnchorMax({0.5f, 0.5f});
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition(position);
    return rect;
}

engine::ui::Text& Label(engine::GameObject& parent, const char* name, glm::vec2 size, glm::vec2 position, float fontSize) {
    engine::GameObject& object = engine::GameObject::Create(name, &parent);
    Box(object, size, position);
    auto& text = object.AddComponent<engine::ui::Text>();
    text.SetFont("DejaVuSans-Bold");
    text.SetFontSize(fontSize);
    text.SetAlignment(engine::ui::Text::Alignment::Center);
    text.SetColor({1.0f, 1.0f, 1.0f, 1.0f});
    return text;
}

}  // namespace

engine::Prefab AnimatedSetupInstruction::Template() {
    // The function runs for each panel that is built, so each gets its own children and
    // references. The game is not set here, and OnStarted does nothing without one.
    return engine::Prefab{"AnimatedSetupInstruction", [](engine::GameObject& root) {
        Box(root, {1100.0f, 760.0f}, {0.0f, 0.0f});
        root.AddComponent<engine::ui::Image>().SetColor({0.08f, 0.06f, 0.16f, 0.82f});
        auto& panel = root.AddComponent<AnimatedSetupInstruction>();
        panel.titleLabel = &Label(root, "Title", {1000.0f, 90.0f}, {0.0f, 300.0f}, 64.0f);
        panel.instructionLabel = &Label(root, "Instruction", {1000.0f, 110.0f}, {0.0f, 200.0f}, 40.0f);
        engine::GameObject& container = engine::GameObject::Create("AnimationContainer", &root);
        Box(container, {600.0f, 380.0f}, {0.0f, -40.0f});
        panel.animationContainer = &container;
        panel.countdownLabel = &Label(root, "Countdown", {1000.0f, 80.0f}, {0.0f, -300.0f}, 44.0f);
    }};
}

float AnimatedSetupInstruction::GetAnimationTimeForGame(const ActivityBase* gameWithIntro) {
    if (!gameWithIntro) return 0.0f;
    const IntroPlay* intro = IntroPlay::Find(gameWithIntro->introPlayAnimation);
    if (!intro) return 0.0f;
    int shown = GetTimesShown(gameWithIntro->id);
    // For a 2.2 second clip, no showings give 4 plays, 8.8 seconds and a result of 9; one to three
    // showings give 6.6 and 7; from four on, 4.4 and 5.
    int plays = shown == 0 ? 4 : (shown <= 3 ? 3 : 2);
    // In double, so that 2.2 x 4 is 8.8 and rounds up to 9, not to 9 from 8.8000001.
    double seconds = static_cast<double>(intro->animationClip.length) * plays;
    // The small subtraction absorbs float error before rounding up. A clip of one third of a
    // second is stored as about 0.33333334, so three plays make slightly more than 1 and would
    // otherwise become 2. Whole seconds matter because the countdown shows this value and lowers
    // it by 1.
    double rounded = std::ceil(seconds - 1e-4);
    return static_cast<float>(rounded);
}

int AnimatedSetupInstruction::GetTimesShown(GameId gameId) {
    // A game with no entry and a save file that can't be read both count as 0 showings, so the
    // panel then gets its longest time.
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
    // The new count is the stored one plus one, saved under the game's name. A failure is logged
    // and goes no further, so the panel still opens.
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
        // The time must be read before the showing is counted. The other way round, a first
        // showing would get three plays instead of four. A game without a registered intro keeps
        // the default 5 seconds and is not counted.
        animationTime = GetAnimationTimeForGame(game.get());
        IncrementAndSetTimesShown(game->id);
        // An intro may have a clip but no figures; its template then has no build function and
        // nothing is created.
        if (intro->figuresTemplate.build) engine::Instantiate(intro->figuresTemplate, animationContainer.get());
    }
    ShowCountdown();
    StartCountdown();
}

void AnimatedSetupInstruction::StartCountdown() { Countdown().Forget("AnimatedSetupInstruction countdown"); }

engine::Task<void> AnimatedSetupInstruction::Countdown() {
    // Ties each wait to the panel's lifetime, because the coroutine touches the panel's members
    // after every wait.
    engine::CancellationToken lifetime = destroyCancellationToken();
    // Stops at 1, not 0: from 3 the label goes to 2 and 1 in two waits, and the 1 stays until the
    // panel is removed.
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
