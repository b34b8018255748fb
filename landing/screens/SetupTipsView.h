#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"
#include "foundation/localisation/LocalizedStringKey.h"
#include "foundation/messaging/AsyncMessageBroker.h"
#include "foundation/views/EmptyMessage.h"
#include "foundation/views/View.h"

#include <cstdint>
#include <vector>

namespace Fizzmoor::Common {

// A pager of setup tips: one tip object shown at a time with its text, previous and next buttons
// shown only where there is a tip to go to. Starts at the first tip.
class SetupTipsView : public View {
public:
    engine::Ref<engine::GameObject> prevButton;
    engine::Ref<engine::GameObject> nextButton;
    std::vector<engine::Ref<engine::GameObject>> tips;
    engine::Ref<engine::ui::Text> tipLabel;
    std::vector<LocalizedStringKey::LocalizationStringEntry> tipStrings;
    int32_t currTipIndex = 0;
    AsyncMessageBroker<EmptyMessage> onTapCloseButton;

    void OnStarted() override;
    void UpdateActiveTip();
    void OnTapPrevButton();
    void OnTapNextButton();
    void OnTapCloseButton() { onTapCloseButton.Publish({}); }
};

}  // namespace Fizzmoor::Common
