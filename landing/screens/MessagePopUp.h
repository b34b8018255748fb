#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"
#include "foundation/messaging/AsyncMessageBroker.h"
#include "foundation/views/EmptyMessage.h"

#include <string>

namespace Fizzmoor::Common {

// A plain message popup with one OK button, shown by activating its object and hidden again (not
// destroyed) when closed.
class MessagePopUp : public engine::Component {
public:
    engine::Ref<engine::ui::Text> bodyText;
    AsyncMessageBroker<EmptyMessage> onTapOk;

    void Setup(const std::string& message);
    void OnTapOk();
    void Close();
};

}  // namespace Fizzmoor::Common
