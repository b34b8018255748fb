#pragma once

#include "engine/content/DownloadStatus.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "foundation/localisation/LocalizedStringKey.h"

#include <optional>

namespace Fizzmoor::Common {

// An overlay that shows a game's content download: the size and a bar while it runs, the
// connection-error text when it failed, nothing once it succeeded.
class GameTileAddressableUIContainer : public engine::Component {
public:
    engine::Ref<engine::GameObject> messageLabelGO;
    engine::Ref<engine::GameObject> progressBarGO;
    engine::Ref<engine::GameObject> currentProgressGO;
    std::optional<engine::OperationStatus> operationStatus;
    LocalizedStringKey::LocalizationStringEntry downloadingString;
    LocalizedStringKey::LocalizationStringEntry connectionErrorString;

    void UpdateWithDownloadHandle(engine::OperationStatus status, const engine::DownloadStatus& downloadStatus);
    bool isDownloading() const { return operationStatus && *operationStatus == engine::OperationStatus::None; }
};

}  // namespace Fizzmoor::Common
