#pragma once

#include <string>
#include <vector>

// Switches that the remote-configuration service can change; each field is read under the key
// equal to its name. The defaults hold until an answer is applied.
struct RemoteConfig {
    std::vector<std::string> remoteLogWhitelistUserIds;
    std::vector<std::string> remoteLogWhitelistDeviceModels;
    float remoteLogSampleRate = 0.1f;
    bool enableSetupRecording = false;
    bool canAccessBazaarParty = false;

    static RemoteConfig DefaultValues() { return RemoteConfig{}; }

    bool operator==(const RemoteConfig&) const = default;
};
