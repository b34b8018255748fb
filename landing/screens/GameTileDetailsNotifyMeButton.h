#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/ProceduralImage.h"
#include "engine/ui/Text.h"
#include "foundation/messaging/AsyncMessageBroker.h"

namespace Fizzmoor::Common {

// The notify-me button of a game that is not out yet; its owner switches the two looks and text.
class GameTileDetailsNotifyMeButton : public engine::Component {
public:
    AsyncMessageBroker<GameTileDetailsNotifyMeButton*> didPress;
    engine::Ref<engine::GameObject> callToActionImageGO;
    engine::Ref<engine::ui::ProceduralImage> callToActionImage;
    engine::Ref<engine::GameObject> allSetImageGO;
    engine::Ref<engine::ui::ProceduralImage> allSetImage;
    engine::Ref<engine::GameObject> textGO;
    engine::Ref<engine::ui::Text> text;

    void OnCreated() override;
    void Pressed() { didPress.Publish(this); }
};

}  // namespace Fizzmoor::Common
