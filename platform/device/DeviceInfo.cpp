/*
 * Looks up the device's identifier and model, taking the environment first, then a system file,
 * then a fixed text, so neither result is empty.
 */
#include "platform/device/DeviceInfo.h"

#include <cstdlib>
#include <fstream>

namespace platform {
namespace {
// A missing or unreadable file gives an empty string, which is what leads the callers to their
// fallback.
std::string FirstLine(const char* path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
    return line;
}
}  // namespace

std::string DeviceInfo::deviceUniqueIdentifier() {
    // A variable that is set but empty counts as unset.
    if (const char* id = std::getenv("JH_DEVICE_ID"); id && *id) return id;
    std::string machine = FirstLine("/etc/machine-id");
    return machine.empty() ? "unknown" : machine;
}

std::string DeviceInfo::deviceModel() {
    if (const char* model = std::getenv("JH_DEVICE_MODEL"); model && *model) return model;
    std::string product = FirstLine("/sys/devices/virtual/dmi/id/product_name");
    return product.empty() ? "Linux PC" : product;
}

}  // namespace platform
