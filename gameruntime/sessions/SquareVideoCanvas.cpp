/*
 * Chooses the watermark picture by the selected locale's code and puts it on the image, if there
 * is one.
 */
#include "gameruntime/sessions/SquareVideoCanvas.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "foundation/localisation/LocalizationExtensions.h"

namespace Fizzmoor::Common {

void SquareVideoCanvas::SetupWatermarkSprite() {
    engine::ui::Image* image = watermarkSpriteContainer.get();
    if (!image) return;
    const std::string code = LocalizationExtensions::system().SelectedLocale().Code();
    auto found = localizedWatermarkSprite.find(code);
    // Codes are compared whole: with entries for "en" and "zh-Hans", the code "zh" matches neither
    // and takes "en".
    if (found == localizedWatermarkSprite.end()) found = localizedWatermarkSprite.find(kFallbackLocale);
    if (found == localizedWatermarkSprite.end() || !found->second) {
        engine::LogWarning("SquareVideoCanvas: no watermark picture for '" + code + "'");
        return;
    }
    image->SetSprite(found->second);
}

}  // namespace Fizzmoor::Common
