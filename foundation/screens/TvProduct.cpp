/*
 * Tells whether a product fits a device: one match in either list is enough, and empty lists match
 * nothing.
 */
#include "foundation/screens/TvProduct.h"

#include <algorithm>

bool TvProduct::Supports(DeviceType device, ConnectorType connector) const {
    return std::find(supportedConnectorType.begin(), supportedConnectorType.end(), connector) != supportedConnectorType.end() ||
           std::find(supportedDeviceType.begin(), supportedDeviceType.end(), device) != supportedDeviceType.end();
}

