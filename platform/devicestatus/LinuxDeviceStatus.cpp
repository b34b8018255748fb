/*
 * Answers battery and network questions from small text files under a sysfs root, and processor
 * and system questions from /proc/cpuinfo and uname. No read is cached, so a result describes the
 * moment of the call. An attribute file that cannot be opened reads as an empty string and a class
 * directory that cannot be opened as one without entries, so the callers fall through to Unknown
 * or NotReachable. The process-wide instance is also kept here, made on first use under a mutex.
 */
#include "platform/devicestatus/LinuxDeviceStatus.h"

#include <fstream>
#include <mutex>
#include <system_error>

#include <sys/utsname.h>

namespace platform {

namespace {

// A file that does not open gives an empty string, which equals none of the words the callers
// compare with. getline also drops the newline that ends a sysfs value.
std::string FirstLine(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

}  // namespace

std::string ToString(ThermalState state) {
    static const char* names[] = {"None", "Light", "Moderate", "Severe", "Critical", "Emergency", "Shutdown"};
    int value = static_cast<int>(state);
    // The table is indexed by the enum's number, so its order must follow the enum. A number
    // outside 0 to 6 is printed as it is: 7 gives "7".
    return value >= 0 && value <= 6 ? names[value] : std::to_string(value);
}

std::string ToString(BatteryStatus status) {
    switch (status) {
        case BatteryStatus::Charging: return "Charging";
        case BatteryStatus::Discharging: return "Discharging";
        case BatteryStatus::NotCharging: return "NotCharging";
        case BatteryStatus::Full: return "Full";
        // Leaving the switch instead of returning gives a value outside the enum the same answer
        // as Unknown.
        case BatteryStatus::Unknown: break;
    }
    return "Unknown";
}

std::string ToString(NetworkReachability reachability) {
    switch (reachability) {
        case NetworkReachability::ReachableViaCarrierDataNetwork: return "ReachableViaCarrierDataNetwork";
        case NetworkReachability::ReachableViaLocalAreaNetwork: return "ReachableViaLocalAreaNetwork";
        case NetworkReachability::NotReachable: break;
    }
    return "NotReachable";
}

BatteryStatus LinuxDeviceStatus::batteryStatus() const {
    std::error_code error;
    // With the error code passed in, a missing directory makes an empty range instead of an
    // exception, and the result is Unknown.
    for (const auto& entry : std::filesystem::directory_iterator(sysRoot_ / "class/power_supply", error)) {
        // Mains adapters are listed in the same directory, and only the type file tells them from
        // a battery.
        if (FirstLine(entry.path() / "type") != "Battery") continue;
        std::string status = FirstLine(entry.path() / "status");
        if (status == "Charging") return BatteryStatus::Charging;
        if (status == "Discharging") return BatteryStatus::Discharging;
        if (status == "Not charging") return BatteryStatus::NotCharging;
        if (status == "Full") return BatteryStatus::Full;
        // The first battery found decides, even when its status is not recognised; later ones are
        // not read.
        return BatteryStatus::Unknown;
    }
    return BatteryStatus::Unknown;
}

namespace {

enum class LinkKind { Ignored, LocalArea, MobileBroadband };

// The kernel's view of one interface: its DEVTYPE (uevent) and hardware type (ARPHRD_*).
LinkKind KindOf(const std::filesystem::path& interface) {
    std::ifstream uevent(interface / "uevent");
    std::string line, devtype;
    while (std::getline(uevent, line)) {
        // rfind from position 0 matches only at the start of the line. "DEVTYPE=wwan" gives
        // "wwan", the text from index 8 on.
        if (line.rfind("DEVTYPE=", 0) == 0) devtype = line.substr(8);
    }
    const std::string type = FirstLine(interface / "type");
    // Modems (wwan, PPP links, raw-IP modem links) are the carrier's network.
    if (devtype == "wwan" || type == "512" || type == "519") return LinkKind::MobileBroadband;
    // Tunnels and VPNs ride on another link and tell nothing about it.
    if (devtype == "wireguard" || type == "65534" || type == "768" || type == "776") return LinkKind::Ignored;
    // Whatever matched no rule above is local, including an interface whose uevent and type files
    // are missing.
    return LinkKind::LocalArea;
}

}  // namespace

NetworkReachability LinuxDeviceStatus::reachability() const {
    std::error_code error;
    bool mobile = false;
    for (const auto& entry : std::filesystem::directory_iterator(sysRoot_ / "class/net", error)) {
        // Loopback says nothing about reaching a network, whatever its state.
        if (entry.path().filename() == "lo") continue;
        const std::string state = FirstLine(entry.path() / "operstate");
        // Point-to-point links report "unknown" while they carry traffic.
        const bool up = state == "up" || (state == "unknown" && FirstLine(entry.path() / "carrier") == "1");
        if (!up) continue;
        switch (KindOf(entry.path())) {
            case LinkKind::LocalArea: return NetworkReachability::ReachableViaLocalAreaNetwork;
            // A modem is only noted, because a later entry may be a local link, which wins at
            // once. This keeps the result independent of the directory's order.
            case LinkKind::MobileBroadband: mobile = true; break;
            case LinkKind::Ignored: break;
        }
    }
    return mobile ? NetworkReachability::ReachableViaCarrierDataNetwork : NetworkReachability::NotReachable;
}

std::string LinuxDeviceStatus::processorType() const {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("model name", 0) == 0) {
            auto colon = line.find(':');
            if (colon != std::string::npos) return line.substr(line.find_first_not_of(' ', colon + 1));
        }
    }
    // Some processors have no "model name" line, and then the machine architecture stands in, such
    // as "aarch64".
    utsname name{};
    return uname(&name) == 0 ? name.machine : "unknown";
}

std::string LinuxDeviceStatus::operatingSystem() const {
    utsname name{};
    if (uname(&name) != 0) return "Linux";
    return std::string(name.sysname) + " " + name.release;
}

namespace {
std::mutex gMutex;
std::shared_ptr<IDeviceStatus> gCurrent;
}  // namespace

IDeviceStatus& IDeviceStatus::Current() {
    std::lock_guard lock(gMutex);
    // Also runs after SetCurrent was given null: the next call makes a new Linux instance.
    if (!gCurrent) gCurrent = std::make_shared<LinuxDeviceStatus>();
    return *gCurrent;
}

void IDeviceStatus::SetCurrent(std::shared_ptr<IDeviceStatus> status) {
    std::lock_guard lock(gMutex);
    gCurrent = std::move(status);
}

}  // namespace platform
