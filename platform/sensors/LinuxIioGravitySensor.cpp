/*
 * Picks an accelerometer folder at construction, then reads its text files afresh for each gravity
 * reading and turns the counts into units of g. The mount matrix is read once, with the choice of
 * folder, while scales and offsets are read again each time. A value that can't be read or parsed
 * travels up as an empty optional, so it costs one reading and not the sensor.
 */
#include "platform/sensors/LinuxIioGravitySensor.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "engine/base/Log.h"

namespace platform {

namespace {

constexpr double kStandardGravity = 9.80665;

// An empty string stands alike for a missing file, an unreadable one and an empty first line.
std::string ReadFirstLine(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::string line;
    if (file) std::getline(file, line);
    return line;
}

}  // namespace

LinuxIioGravitySensor::LinuxIioGravitySensor(std::filesystem::path devicesRoot) {
    std::error_code error;
    if (!std::filesystem::is_directory(devicesRoot, error)) return;
    std::vector<std::filesystem::path> candidates;
    for (const auto& entry : std::filesystem::directory_iterator(devicesRoot, error)) {
        const std::filesystem::path& folder = entry.path();
        // Searching backwards from position 0 is a starts-with test; it skips folders such as
        // trigger0.
        if (folder.filename().string().rfind("iio:device", 0) != 0) continue;
        if (std::filesystem::exists(folder / "in_accel_x_raw", error) &&
            std::filesystem::exists(folder / "in_accel_y_raw", error) &&
            std::filesystem::exists(folder / "in_accel_z_raw", error))
            candidates.push_back(folder);
    }
    if (candidates.empty()) return;
    // Directory order is unspecified, so sorting makes the choice repeatable. It compares text:
    // iio:device10 comes before iio:device2.
    std::sort(candidates.begin(), candidates.end());
    device_ = candidates.front();
    ReadMountMatrix();
    engine::LogInfo("Gravity sensor: " + device_.string() + " (" + ReadFirstLine(device_ / "name") + ")");
}

std::optional<double> LinuxIioGravitySensor::ReadNumber(const std::string& file) const {
    const std::string text = ReadFirstLine(device_ / file);
    if (text.empty()) return std::nullopt;
    std::istringstream in(text);
    double value = 0;
    if (!(in >> value) || !std::isfinite(value)) return std::nullopt;
    return value;
}

void LinuxIioGravitySensor::ReadMountMatrix() {
    for (const char* file : {"in_accel_mount_matrix", "mount_matrix"}) {
        std::string text = ReadFirstLine(device_ / file);
        if (text.empty()) continue;
        std::replace(text.begin(), text.end(), ',', ' ');
        std::replace(text.begin(), text.end(), ';', ' ');
        std::istringstream in(text);
        std::array<double, 9> matrix{};
        bool ok = true;
        for (double& value : matrix) ok = ok && static_cast<bool>(in >> value) && std::isfinite(value);
        if (ok) {
            mount_ = matrix;
        } else {
            engine::LogWarning("Gravity sensor: mount matrix '" + text + "' of " + device_.string() + " not understood; none applied");
        }
        // The first file with text decides, even when it could not be parsed; mount_ then stays
        // the identity.
        return;
    }
}

std::optional<GravityVector> LinuxIioGravitySensor::ReadGravity() {
    if (device_.empty()) return std::nullopt;
    const std::optional<double> shared = ReadNumber("in_accel_scale");
    const std::optional<double> sharedOffset = ReadNumber("in_accel_offset");
    std::array<double, 3> raw{};
    const char* axes[] = {"x", "y", "z"};
    for (size_t i = 0; i < 3; ++i) {
        const std::string axis = axes[i];
        const std::optional<double> value = ReadNumber("in_accel_" + axis + "_raw");
        std::optional<double> scale = ReadNumber("in_accel_" + axis + "_scale");
        // An axis's own scale wins over the shared one. Without either there is no reading, while
        // a missing offset counts as 0.
        if (!scale) scale = shared;
        std::optional<double> offset = ReadNumber("in_accel_" + axis + "_offset");
        if (!offset) offset = sharedOffset;
        if (!value || !scale) return std::nullopt;
        // The offset is in raw counts, so it is added before scaling: (1010 - 10) * 0.00980665 =
        // 9.80665 m/s^2, which is 1 g.
        raw[i] = (*value + offset.value_or(0.0)) * *scale;
    }
    std::array<double, 3> turned{};
    for (size_t row = 0; row < 3; ++row)
        turned[row] = mount_[row * 3] * raw[0] + mount_[row * 3 + 1] * raw[1] + mount_[row * 3 + 2] * raw[2];
    // An accelerometer at rest reads the reaction to gravity.
    return GravityVector{static_cast<float>(-turned[0] / kStandardGravity), static_cast<float>(-turned[1] / kStandardGravity),
                         static_cast<float>(-turned[2] / kStandardGravity)};
}

std::unique_ptr<IGravitySensor> CreateGravitySensor() { return std::make_unique<LinuxIioGravitySensor>(); }

}  // namespace platform
