/*
 * Assigns the sprite once; an object without an image is left alone.
 */
#include "foundation/ui/PlatformImageSelector.h"

#include "engine/core/GameObject.h"

#include "engine/ui/Image.h"

void PlatformImageSelector::OnStarted() {
    if (auto* image = GetComponent<engine::ui::Image>()) image->SetSprite(androidSprite);
}
