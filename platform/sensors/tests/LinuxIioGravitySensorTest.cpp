/*
 * Builds throw-away device folders on disk and points the sensor at them, so discovery, parsing
 * and the arithmetic run without hardware. The tests cover machines with no usable accelerometer,
 * the conversion to g, values that turn bad and good again between reads, and the choice among
 * several devices. The sensor picks its folder when it is constructed, so the files have to be
 * written before that.
 */
#include "platform/sensors/LinuxIioGravitySensor.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "engine/testing/LogCapture.h"

namespace platform {
namespace {

// A throw-away devices folder shaped like /sys/bus/iio/devices.
class IioFolder {
public:
    IioFolder() {
        // The seed and the test's name keep the folders of different tests apart; what an earlier
        // run left there is removed first.
        root_ = std::filesystem::temp_directory_path() /
                ("jh-iio-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
    }
    ~IioFolder() { std::filesystem::remove_all(root_); }

    // Writes or overwrites just the files it is given and leaves the device's others alone, so a
    // test can change one value under a live sensor.
    void Device(const std::string& name, const std::map<std::string, std::string>& files) {
        std::filesystem::create_directories(root_ / name);
        for (const auto& [file, text] : files) std::ofstream(root_ / name / file) << text << "\n";
    }
    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path root_;
};

TEST(LinuxIioGravitySensorTest, MachinesWithoutAnAccelerometerHaveNoSensor) {
    {
        LinuxIioGravitySensor sensor("/nonexistent/iio/devices");
        EXPECT_FALSE(sensor.HasSensor());
        EXPECT_FALSE(sensor.ReadGravity().has_value());
    }
    IioFolder folder;
    folder.Device("iio:device0", {{"name", "als"}, {"in_illuminance_raw", "12"}});
    // Fails on both counts: the folder name lacks the iio:device prefix, and the y and z files are
    // absent.
    folder.Device("trigger0", {{"in_accel_x_raw", "1"}});
    LinuxIioGravitySensor sensor(folder.root());
    EXPECT_FALSE(sensor.HasSensor());
    EXPECT_FALSE(sensor.ReadGravity().has_value());
}

TEST(LinuxIioGravitySensorTest, RawReadingsBecomeGravityInUnitsOfG) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> files;
        GravityVector gravity;
    };
    // Gravity has the opposite sign of the scaled reading. With the shared offset, z is (510 - 10)
    // * 0.00980665 = 4.903 m/s^2, hence -0.5. With per-axis scales, x is -500 * 0.0196133 =
    // -9.80665, hence 1. With the mount matrix, the second row (1, 0, 0) moves the raw x of 1000
    // into y, hence -1.
    const Case cases[] = {
        // Upright: the accelerometer reads +1 g along the screen's top edge.
        {"shared scale",
         {{"in_accel_x_raw", "0"}, {"in_accel_y_raw", "1000"}, {"in_accel_z_raw", "0"}, {"in_accel_scale", "0.00980665"}},
         {0, -1, 0}},
        {"shared offset",
         {{"in_accel_x_raw", "10"}, {"in_accel_y_raw", "1010"}, {"in_accel_z_raw", "510"}, {"in_accel_scale", "0.00980665"},
          {"in_accel_offset", "-10"}},
         {0, -1, -0.5f}},
        {"per-axis scale",
         {{"in_accel_x_raw", "-500"}, {"in_accel_y_raw", "250"}, {"in_accel_z_raw", "0"}, {"in_accel_x_scale", "0.0196133"},
          {"in_accel_y_scale", "0.0392266"}, {"in_accel_z_scale", "0.01"}},
         {1, -1, 0}},
        // A sensor mounted turned a quarter: its x is the screen's y.
        {"mount matrix",
         {{"in_accel_x_raw", "1000"}, {"in_accel_y_raw", "0"}, {"in_accel_z_raw", "0"}, {"in_accel_scale", "0.00980665"},
          {"in_accel_mount_matrix", "0, -1, 0; 1, 0, 0; 0, 0, 1"}},
         {0, -1, 0}},
    };
    for (const Case& c : cases) {
        // A new folder for each case, since files left by the case before, such as an offset,
        // would change the result.
        IioFolder folder;
        folder.Device("iio:device3", c.files);
        LinuxIioGravitySensor sensor(folder.root());
        ASSERT_TRUE(sensor.HasSensor()) << c.name;
        sensor.Enable();
        const std::optional<GravityVector> g = sensor.ReadGravity();
        ASSERT_TRUE(g.has_value()) << c.name;
        EXPECT_NEAR(g->x, c.gravity.x, 1e-4) << c.name;
        EXPECT_NEAR(g->y, c.gravity.y, 1e-4) << c.name;
        EXPECT_NEAR(g->z, c.gravity.z, 1e-4) << c.name;
    }
}

TEST(LinuxIioGravitySensorTest, UnreadableValuesGiveNoReading) {
    IioFolder folder;
    folder.Device("iio:device1", {{"in_accel_x_raw", "0"}, {"in_accel_y_raw", "oops"}, {"in_accel_z_raw", "0"},
                                  {"in_accel_scale", "0.01"}});
    LinuxIioGravitySensor sensor(folder.root());
    ASSERT_TRUE(sensor.HasSensor());
    EXPECT_FALSE(sensor.ReadGravity().has_value());
    // The other files keep their earlier text. Whether the stream rejects "nan" or parses it,
    // ReadNumber gives no value because of its finite check.
    folder.Device("iio:device1", {{"in_accel_y_raw", "nan"}});
    EXPECT_FALSE(sensor.ReadGravity().has_value());
    folder.Device("iio:device1", {{"in_accel_y_raw", "100"}});
    EXPECT_TRUE(sensor.ReadGravity().has_value()) << "the next good value reads again";
    std::filesystem::remove(folder.root() / "iio:device1" / "in_accel_scale");
    EXPECT_FALSE(sensor.ReadGravity().has_value()) << "no scale";
}

TEST(LinuxIioGravitySensorTest, FirstAccelerometerIsChosenAndABadMountMatrixIsReported) {
    engine::testing::LogCapture log;
    IioFolder folder;
    // The matrix has four numbers where nine are needed, so it is reported and the identity stays
    // in use.
    const std::map<std::string, std::string> accel = {{"in_accel_x_raw", "0"}, {"in_accel_y_raw", "100"},
                                                      {"in_accel_z_raw", "0"}, {"in_accel_scale", "0.0980665"},
                                                      {"mount_matrix", "1, 0; 0, 1"}};
    // Two equal accelerometers and a light sensor with a lower number: the choice must skip
    // device0 and take device2 before device5.
    folder.Device("iio:device2", accel);
    folder.Device("iio:device5", accel);
    folder.Device("iio:device0", {{"name", "als"}});
    LinuxIioGravitySensor sensor(folder.root());
    EXPECT_EQ(sensor.device().filename(), "iio:device2");
    EXPECT_TRUE(log.Contains("not understood"));
    ASSERT_TRUE(sensor.ReadGravity().has_value());
    // 100 * 0.0980665 is 1 g on y, not turned by the rejected matrix.
    EXPECT_NEAR(sensor.ReadGravity()->y, -1.0f, 1e-4);
}

}  // namespace
}  // namespace platform
