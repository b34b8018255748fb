#include "platform/sharing/IGalleryService.h"

#include "platform/sharing/FolderGallery.h"

#include <mutex>

namespace platform {

namespace {

std::mutex gLock;
std::shared_ptr<IGalleryService> gGallery;

}  // namespace

IGalleryService& IGalleryService::Current() {
    std::lock_guard lock(gLock);
    if (!gGallery) gGallery = std::make_shared<FolderGallery>();
    return *gGallery;
}

void IGalleryService::Use(std::shared_ptr<IGalleryService> gallery) {
    std::lock_guard lock(gLock);
    gGallery = std::move(gallery);
}

}  // namespace platform
