/*
 * Keeps one process-wide picker, created lazily under a mutex. The lock covers only the lookup, so
 * a pick itself runs unlocked, and a replaced picker lives on only if someone else shares it.
 */
#include "platform/sharing/IMediaPicker.h"

#include "platform/sharing/DesktopMediaPicker.h"

#include <mutex>

namespace platform {

namespace {

std::mutex gIMediaPickerLock;
std::shared_ptr<IMediaPicker> gPicker;

}  // namespace

IMediaPicker& IMediaPicker::Current() {
    std::lock_guard lock(gIMediaPickerLock);
    if (!gPicker) gPicker = std::make_shared<DesktopMediaPicker>();
    return *gPicker;
}

void IMediaPicker::Use(std::shared_ptr<IMediaPicker> picker) {
    std::lock_guard lock(gIMediaPickerLock);
    gPicker = std::move(picker);
}

}  // namespace platform
