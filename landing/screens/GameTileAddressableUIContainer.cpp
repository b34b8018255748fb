/*
 * Turns a download status into what the overlay shows, and keeps that status for isDownloading.
 * None counts as running, so it shows text and bar; success hides the whole object, and failure
 * leaves only the error text.
 */
#include "landing/screens/GameTileAddressableUIContainer.h"

#include "engine/localization/StringFormatter.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <algorithm>

namespace Fizzmoor::Common {

void GameTileAddressableUIContainer::UpdateWithDownloadHandle(engine::OperationStatus status,
                                                              const engine::DownloadStatus& downloadStatus) {
    operationStatus = status;
    engine::ui::Text* label = messageLabelGO ? messageLabelGO->GetComponent<engine::ui::Text>() : nullptr;
    switch (status) {
        case engine::OperationStatus::None: {
            // Bytes become units of 1024 * 1024, shown without decimals: 52428800 bytes give 50,
            // so the label ends in "(50MB)".
            const double megabytes = static_cast<double>(downloadStatus.TotalBytes) / 1024.0 / 1024.0;
            if (label) {
                label->SetText(engine::StringFormatter::Format(
                    "{0} ({1:N0}MB)", {engine::FormatArgument(downloadingString.GetLocalizedString()),
                                       engine::FormatArgument(static_cast<float>(megabytes))}));
            }
            if (messageLabelGO) messageLabelGO->SetActive(true);
            if (progressBarGO && currentProgressGO) {
                const engine::ui::Rect full = engine::ui::RectTransform::Of(*progressBarGO).rect();
                engine::ui::RectTransform& fill = engine::ui::RectTransform::Of(*currentProgressGO);
                // The fill is never narrower than the bar is high. On a bar 200 wide and 20 high,
                // a fraction of 0.05 gives 10 and is raised to 20, while 0.5 gives 100.
                const float width = std::max(full.width * downloadStatus.Percent(), full.height);
                fill.SetSizeWithCurrentAnchors(engine::ui::RectTransform::Axis::Horizontal, width);
            }
            if (progressBarGO) progressBarGO->SetActive(true);
            gameObject().SetActive(true);
            break;
        }
        case engine::OperationStatus::Succeeded: gameObject().SetActive(false); break;
        case engine::OperationStatus::Failed:
            if (label) label->SetText(connectionErrorString.GetLocalizedString());
            if (messageLabelGO) messageLabelGO->SetActive(true);
            // Only the bar is hidden, and the None case turns it back on if a download runs again.
            if (progressBarGO) progressBarGO->SetActive(false);
            gameObject().SetActive(true);
            break;
    }
}

}  // namespace Fizzmoor::Common
