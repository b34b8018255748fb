/*
 * Puts the localized badge text on the label at start and shows the label only if isNew is set;
 * without a label it does nothing.
 */
#include "landing/partymatch/GameSelectionIcon.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "foundation/localisation/LocalizationExtensions.h"

namespace Fizzmoor::Common {

void GameSelectionIcon::OnStarted() {
    engine::ui::Text* label = titleLabel.get();
    if (!label) return;
    label->SetText(LocalizationExtensions::GetTableString(kNewBadgeKey, LocalizationTableName::Main, {}));
    label->gameObject().SetActive(isNew);
}

}  // namespace Fizzmoor::Common
