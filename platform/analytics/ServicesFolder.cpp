/*
 * Builds the services path without creating that subfolder itself; an exception of any type from
 * the data path selects the temporary folder.
 */
#include "platform/analytics/ServicesFolder.h"

#include "engine/storage/AppPaths.h"

namespace platform {

std::filesystem::path ServicesFolder() {
    try {
        return engine::AppPaths::PersistentDataPath() / "services";
    } catch (...) {
        return std::filesystem::temp_directory_path() / "jollyhop-services";
    }
}

}  // namespace platform
