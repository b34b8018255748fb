/*
 * Looks up the three result texts once at start and writes each onto the board with the same
 * index; it does not switch boards on or off.
 */
#include "landing/partymatch/WinnerBoardTexts.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "foundation/localisation/LocalizationExtensions.h"

namespace Fizzmoor::Common {

void WinnerBoardTexts::OnStarted() {
    // The tie comes first, so the index equals the winning player's number; both wins share one
    // string formatted with 1 or 2.
    const std::array<std::string, 3> texts{
        LocalizationExtensions::GetTableString("minigame_end_tie", LocalizationTableName::Main, {}),
        LocalizationExtensions::GetTableString("minigame_end_player_wins", LocalizationTableName::Main, {engine::FormatArgument(1)}),
        LocalizationExtensions::GetTableString("minigame_end_player_wins", LocalizationTableName::Main, {engine::FormatArgument(2)})};
    for (size_t i = 0; i < boards.size(); ++i) {
        engine::GameObject* board = boards[i].get();
        if (!board) continue;
        if (auto* label = board->GetComponentInChildren<engine::ui::Text>(true)) label->SetText(texts[i]);
    }
}

}  // namespace Fizzmoor::Common
