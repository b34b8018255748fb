/*
 * Turns the bytes a key still has to download into a short label for display, by way of the
 * content system's size query and FormatMegabytes.
 */
#include "landing/loading/AddressablesUtils.h"

#include "landing/loading/AddressableSceneLoader.h"
#include "landing/loading/ISceneContentSystem.h"

#include <cmath>

namespace Fizzmoor::Common {

std::string AddressablesUtils::FormatMegabytes(float megabytes) {
    // "{0:N0}": rounded to whole units, halves away from zero, groups of three.
    auto whole = static_cast<long long>(std::llround(static_cast<double>(megabytes)));
    // The sign is set aside so that only digits are counted for grouping.
    std::string digits = std::to_string(whole < 0 ? -whole : whole);
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where a multiple of three digits remains: "1500" gets one before index
        // 1, giving "1,500".
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return (whole < 0 ? "-" : "") + grouped + "MB";
}

engine::Task<std::optional<std::string>> AddressablesUtils::GetDownloadSizeAsync(std::string key) {
    int64_t bytes = co_await ISceneContentSystem::Current().GetDownloadSizeAsync(key);
    if (bytes <= 0) co_return std::nullopt;
    // 1,572,864,000 bytes give "1,500MB"; a remainder under half a megabyte gives "0MB", not none.
    co_return FormatMegabytes(static_cast<float>(static_cast<double>(bytes) / AddressableSceneLoader::kBytesPerMB));
}

}  // namespace Fizzmoor::Common
