#pragma once

#include <filesystem>

namespace platform {

// Where the local stand-ins of the outside services write: "services" in the persistent data
// folder, or a folder under the system's temporary folder when that cannot be made.
std::filesystem::path ServicesFolder();

}  // namespace platform
