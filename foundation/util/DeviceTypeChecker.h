#pragma once

enum class DeviceType { Tablet = 0, Phone = 1 };
enum class ConnectorType { Lightning = 0, UsbC = 1 };

class DeviceTypeChecker {
public:
    // Phone when the diagonal is at most 6.5 inches or the longer side is at least twice the
    // shorter (integer quotient above 1); Tablet otherwise.
    static DeviceType GetDeviceType(int widthPixels, int heightPixels, float dpi);
    // Android builds: USB-C.
    static ConnectorType GetConnectorType() { return ConnectorType::UsbC; }
};
