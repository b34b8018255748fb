#pragma once

#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "foundation/localisation/LocalizedStringKey.h"
#include "foundation/screens/TVHelpViewModel.h"
#include "foundation/util/DeviceTypeChecker.h"
#include "foundation/views/View.h"

#include <memory>

// How to show the game on a television, by cable or by screen mirroring, with the device's own
// picture. The back key does not close it.
class TVHelpView : public View {
public:
    engine::Ref<engine::ui::Text> cableLabel;
    engine::Ref<engine::ui::Text> mirrorLabel;
    std::shared_ptr<const engine::ui::Sprite> iPhoneBackground;  // screen data; not read
    std::shared_ptr<const engine::ui::Sprite> iPadLightningBackground;  // screen data; not read
    std::shared_ptr<const engine::ui::Sprite> iPadUsbCBackground;  // screen data; not read
    std::shared_ptr<const engine::ui::Sprite> androidPhoneBackground;
    std::shared_ptr<const engine::ui::Sprite> androidTabletBackground;
    engine::Ref<engine::ui::Image> backgroundImage;
    std::shared_ptr<TVHelpViewModel> viewModel;
    LocalizedStringKey::LocalizationStringEntry cableString{LocalizationTableName::Main, "tv_help_cable"};
    LocalizedStringKey::LocalizationStringEntry iOSMirrorString{LocalizationTableName::Main, "tv_help_mirror_ios"};
    LocalizedStringKey::LocalizationStringEntry androidMirrorString{LocalizationTableName::Main, "tv_help_mirror_android"};

    void OnTapCloseButton();
    void OnTapViewProductsButton();
    void OnTapLearnMore();

    // The device's kind from the screen (DeviceTypeChecker).
    static DeviceType CurrentDeviceType();

    void OnStarted() override;
};
