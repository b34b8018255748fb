#include "platform/devicestatus/LinuxDeviceStatus.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class SysTree {
public:
    SysTree() : root_(fs::temp_directory_path() / ("jh-sys-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    ~SysTree() { fs::remove_all(root_); }
    void Write(const std::string& relative, const std::string& text) {
        fs::create_directories((root_ / relative).parent_path());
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
        sys.Write("class/power_supply/AC/type", "Mains");
        sys.Write("class/power_supply/BAT0/type", "Battery");
        sys.Write("class/power_supply/BAT0/status", c.sysStatus);
        EXPECT_EQ(platform::LinuxDeviceStatus(sys.root()).batteryStatus(), c.expected) << c.sysStatus;
    }
}

TEST(LinuxDeviceStatus, NoBatteryOrNoSysIsUnknownAndUnreachable) {
    SysTree sys;
    sys.Write("class/power_supply/AC/type", "Mains");
    sys.Write("class/net/lo/operstate", "unknown");
    platform::LinuxDeviceStatus status(sys.root());
    EXPECT_EQ(status.batteryStatus(), platform::BatteryStatus::Unknown);
    EXPECT_EQ(status.reachability(), platform::NetworkReachability::NotReachable);
    EXPECT_EQ(platform::LinuxDeviceStatus(sys.root() / "missing").batteryStatus(), platform::BatteryStatus::Unknown);
    EXPECT_EQ(status.thermalState(), platform::ThermalState::None);
}

TEST(LinuxDeviceStatus, AnInterfaceThatIsUpMakesTheNetworkReachable) {
    SysTree sys;
    sys.Write("class/net/lo/operstate", "up");
    sys.Write("class/net/eth0/operstate", "up");
    EXPECT_EQ(platform::LinuxDeviceStatus(sys.root()).reachability(),
              platform::NetworkReachability::ReachableViaLocalAreaNetwork);
}

TEST(DeviceStatusNames, AreTheMemberNames) {
    EXPECT_EQ(platform::ToString(platform::ThermalState::None), "None");
    EXPECT_EQ(platform::ToString(platform::ThermalState::Shutdown), "Shutdown");
    EXPECT_EQ(platform::ToString(platform::BatteryStatus::NotCharging), "NotCharging");
    EXPECT_EQ(platform::ToString(platform::NetworkReachability::ReachableViaCarrierDataNetwork),
              "ReachableViaCarrierDataNetwork");
}

}  // namespace
