#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/InputField.h"
#include "foundation/messaging/AsyncMessageBroker.h"
#include "foundation/views/EmptyMessage.h"

#include <string>
#include <vector>

namespace Fizzmoor::Common {

// The admin screen's paste box for lists of ids, one per line. Main thread.
class ImportPopup : public engine::Component {
public:
    // Multi-line text.
    engine::Ref<engine::ui::InputField> inputField;
    AsyncMessageBroker<std::vector<std::string>> onTapImportButton;
    AsyncMessageBroker<EmptyMessage> onTapCancelImportButton;

    // The field's text split at every line feed, each piece without surrounding white space and
    // then without surrounding double quotes; empty pieces kept, in order.
    std::vector<std::string> ExtractInputFieldText() const;
    static std::vector<std::string> ExtractIds(const std::string& text);
    void OnTapImportButton();
    void OnTapCancelImportButton();
    void Clear();
    // Selects the field and starts typing in it.
    void Focus();
};

}  // namespace Fizzmoor::Common
