#pragma once

#include "engine/async/Task.h"

#include <optional>
#include <string>

namespace Fizzmoor::Common {

class AddressablesUtils {
public:
    // The key's remaining download as whole MB with thousands grouping ("1,500MB"); none when
    // nothing is left to download.
    static engine::Task<std::optional<std::string>> GetDownloadSizeAsync(std::string key);
    static std::string FormatMegabytes(float megabytes);
};

}  // namespace Fizzmoor::Common
