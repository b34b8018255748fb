/*
 * Chooses one of two sprites by platform, once at start, and gives it to the object's images.
 */
#include "foundation/ui/PlatformAwareImage.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "foundation/config/PlatformUtils.h"

void PlatformAwareImage::OnStarted() {
    const std::shared_ptr<const engine::ui::Sprite>& sprite = PlatformUtils::isAndroid ? androidSprite : iosSprite;
    // Procedural images are images here, so this covers both.
    for (engine::ui::Image* image : gameObject().GetComponents<engine::ui::Image>()) image->SetSprite(sprite);
    // The sprite is dereferenced for its texture here, so an unset one leaves the raw image
    // unchanged.
    if (auto* raw = GetComponent<engine::ui::RawImage>(); raw && sprite) raw->SetTexture(sprite->texture);
}
