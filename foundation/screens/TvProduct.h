#pragma once

#include "engine/ui/Sprite.h"
#include "foundation/localisation/LocalizedStringKey.h"
#include "foundation/util/DeviceTypeChecker.h"

#include <memory>
#include <string>
#include <vector>

// An accessory for connecting this device to a television (a data asset).
struct TvProduct {
    std::vector<DeviceType> supportedDeviceType;
    std::vector<ConnectorType> supportedConnectorType;
    std::shared_ptr<const engine::ui::Sprite> productImage;
    std::string productName;  // for analytics
    LocalizedStringKey::LocalizationStringEntry localizedProductName;
    std::string productLink;

    // Lists the device's connector type or its device type.
    bool Supports(DeviceType device, ConnectorType connector) const;
};
