/*
 * Keeps one process-wide gallery behind a mutex, building the desktop's on first use. The
 * reference handed out is good only while Use leaves that object installed or the caller co-owns
 * it.
 */
#include "platform/sharing/IGalleryService.h"

#include "platform/sharing/FolderGallery.h"

#include <mutex>

namespace platform {

namespace {

std::mutex gIGalleryServiceLock;
std::shared_ptr<IGalleryService> gGallery;

}  // namespace

IGalleryService& IGalleryService::Current() {
    std::lock_guard lock(gIGalleryServiceLock);
    if (!gGallery) gGallery = std::make_shared<FolderGallery>();
    return *gGallery;
}

void IGalleryService::Use(std::shared_ptr<IGalleryService> gallery) {
    std::lock_guard lock(gIGalleryServiceLock);
    gGallery = std::move(gallery);
}

}  // namespace platform
