/*
 * Checks LinuxDeviceStatus against a temporary directory laid out like /sys, so the battery and
 * network results do not depend on the machine running the tests. A test writes the attribute
 * files it needs through SysTree, builds a status object on the tree's root and compares what it
 * reads. The table-driven tests make a new tree for each case, so files of one case cannot affect
 * the next. The name test at the end needs no tree.
 */
#include "platform/devicestatus/LinuxDeviceStatus.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Owns one directory for the length of a scope. The constructor clears it first, since a run that
// ended early may have left files behind, and the destructor removes it.
class SysTree {
public:
    // The folder name comes from the seed and the running test's name, so an object can only be
    // made inside a test. Two trees alive in one test would share the folder, and the second would
    // wipe the first; keep one at a time.
    SysTree() : root_(fs::temp_directory_path() / ("jh-sys-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    ~SysTree() { fs::remove_all(root_); }
    void Write(const std::string& relative, const std::string& text) {
        // An ofstream creates no directories, so the parents must exist first.
        fs::create_directories((root_ / relative).parent_path());
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before the status object reads it. The added newline imitates sysfs.
        std::ofstream(root_ / relative) << text << "\n";
    }
    const fs::path& root() const { return root_; }

private:
    fs::path root_;
};

TEST(LinuxDeviceStatus, BatteryStatusFollowsThePowerSupplyClass) {
    struct Case {
        const char* sysStatus;
        platform::BatteryStatus expected;
    } cases[] = {
        {"Charging", platform::BatteryStatus::Charging},     {"Discharging", platform::BatteryStatus::Discharging},
        {"Not charging", platform::BatteryStatus::NotCharging}, {"Full", platform::BatteryStatus::Full},
        {"Weird", platform::BatteryStatus::Unknown},
    };
    for (const Case& c : cases) {
        SysTree sys;
        // The adapter has no status file; it must be passed over by its type alone.
        sys.Write("class/power_supply/AC/type", "Mains");
        sys.Write("class/power_supply/BAT0/type", "Battery");
        sys.Write("class/power_supply/BAT0/status", c.sysStatus);
        EXPECT_EQ(platform::LinuxDeviceStatus(sys.root()).batteryStatus(), c.expected) << c.sysStatus;
    }
}

TEST(LinuxDeviceStatus, NoBatteryOrNoSysIsUnknownAndUnreachable) {
    SysTree sys;
    sys.Write("class/power_supply/AC/type", "Mains");
    // The net directory exists but holds only loopback, so the result comes from skipping it, not
    // from a missing directory.
    sys.Write("class/net/lo/operstate", "unknown");
    platform::LinuxDeviceStatus status(sys.root());
    EXPECT_EQ(status.batteryStatus(), platform::BatteryStatus::Unknown);
    EXPECT_EQ(status.reachability(), platform::NetworkReachability::NotReachable);
    // Here the root itself does not exist, which must give Unknown without throwing.
    EXPECT_EQ(platform::LinuxDeviceStatus(sys.root() / "missing").batteryStatus(), platform::BatteryStatus::Unknown);
    EXPECT_EQ(status.thermalState(), platform::ThermalState::None);
}

TEST(LinuxDeviceStatus, AnInterfaceThatIsUpMakesTheNetworkReachable) {
    SysTree sys;
    sys.Write("class/net/lo/operstate", "up");
    // Without type and uevent files both values read as empty, and the interface falls to the
    // local-area default.
    sys.Write("class/net/eth0/operstate", "up");
    EXPECT_EQ(platform::LinuxDeviceStatus(sys.root()).reachability(),
              platform::NetworkReachability::ReachableViaLocalAreaNetwork);
}

// Interfaces as /sys/class/net shows them: name, operstate, carrier, type, DEVTYPE.
TEST(LinuxDeviceStatus, WiredAndWifiAreTheLocalNetworkAndModemsTheCarriers) {
    struct Link {
        const char* name;
        const char* operstate;
        const char* carrier;
        const char* type;
        const char* devtype;  // empty: no DEVTYPE line
    };
    struct Case {
        const char* name;
        std::vector<Link> links;
        platform::NetworkReachability expected;
    };
    using R = platform::NetworkReachability;
    const Link wired{"enp3s0", "up", "1", "1", ""};
    // No rule names "wlan"; Wi-Fi is local because it matches neither the modem nor the tunnel
    // rules.
    const Link wifi{"wlp2s0", "up", "1", "1", "wlan"};
    const Link wifiDown{"wlp2s0", "down", "0", "1", "wlan"};
    // The hardware type is 1, as for the wired link, so only DEVTYPE can mark this one as a modem.
    const Link modem{"wwan0", "up", "1", "1", "wwan"};
    // The reverse case: no DEVTYPE, so type 519 has to decide. Its operstate is "unknown", so it
    // counts as up only through carrier 1.
    const Link rawIpModem{"wwp0s20", "unknown", "1", "519", ""};
    const Link ppp{"ppp0", "unknown", "1", "512", ""};
    const Link vpn{"tun0", "unknown", "1", "65534", ""};
    const Link wireguard{"wg0", "unknown", "1", "65534", "wireguard"};
    const Case cases[] = {
        {"wired", {wired}, R::ReachableViaLocalAreaNetwork},
        {"Wi-Fi", {wifi}, R::ReachableViaLocalAreaNetwork},
        {"a modem only", {modem}, R::ReachableViaCarrierDataNetwork},
        {"a raw-IP modem link", {rawIpModem}, R::ReachableViaCarrierDataNetwork},
        {"a PPP link", {ppp}, R::ReachableViaCarrierDataNetwork},
        {"a modem beside Wi-Fi", {modem, wifi}, R::ReachableViaLocalAreaNetwork},
        {"a modem beside Wi-Fi that is down", {modem, wifiDown}, R::ReachableViaCarrierDataNetwork},
        {"a VPN over a modem", {vpn, modem}, R::ReachableViaCarrierDataNetwork},
        {"tunnels only", {vpn, wireguard}, R::NotReachable},
        {"everything down", {wifiDown}, R::NotReachable},
    };
    for (const Case& c : cases) {
        // Adds the case's name to a failure message, since the expectation alone would not tell
        // which row failed.
        SCOPED_TRACE(c.name);
        SysTree sys;
        sys.Write("class/net/lo/operstate", "unknown");
        for (const Link& link : c.links) {
            const std::string folder = std::string("class/net/") + link.name + "/";
            sys.Write(folder + "operstate", link.operstate);
            sys.Write(folder + "carrier", link.carrier);
            sys.Write(folder + "type", link.type);
            // DEVTYPE comes on the second line, so the reader must go past the first. An empty
            // devtype writes only the INTERFACE line.
            sys.Write(folder + "uevent", std::string("INTERFACE=") + link.name +
                                             (*link.devtype ? std::string("\nDEVTYPE=") + link.devtype : ""));
        }
        EXPECT_EQ(platform::LinuxDeviceStatus(sys.root()).reachability(), c.expected);
    }
}

TEST(DeviceStatusNames, AreTheMemberNames) {
    // None and Shutdown are the two ends of the name table, so a shifted table would show here.
    EXPECT_EQ(platform::ToString(platform::ThermalState::None), "None");
    EXPECT_EQ(platform::ToString(platform::ThermalState::Shutdown), "Shutdown");
    EXPECT_EQ(platform::ToString(platform::BatteryStatus::NotCharging), "NotCharging");
    EXPECT_EQ(platform::ToString(platform::NetworkReachability::ReachableViaCarrierDataNetwork),
              "ReachableViaCarrierDataNetwork");
}

}  // namespace
