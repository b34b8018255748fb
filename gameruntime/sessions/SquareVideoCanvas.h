#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"

#include <map>
#include <memory>
#include <string>

namespace Fizzmoor::Common {

// The canvas of the square match-highlight camera: at creation its watermark image takes the
// picture of the selected language (the English one, "en", when that language has none). Main
// thread.
class SquareVideoCanvas : public engine::Component {
public:
    static constexpr const char* kFallbackLocale = "en";

    // Watermark pictures by locale code ("en", "ja", "zh-Hans", "zh-Hant").
    std::map<std::string, std::shared_ptr<const engine::ui::Sprite>> localizedWatermarkSprite;
    engine::Ref<engine::ui::Image> watermarkSpriteContainer;

    // Sets the picture of the selected language at once; a missing picture is logged and the
    // image is left as it is.
    void SetupWatermarkSprite();

    void OnCreated() override { SetupWatermarkSprite(); }
};

}  // namespace Fizzmoor::Common
