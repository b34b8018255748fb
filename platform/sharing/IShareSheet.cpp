/*
 * Keeps one process-wide share sheet under a mutex. Installing null only empties the slot; the
 * desktop's sheet is then built by the next call to Current.
 */
#include "platform/sharing/IShareSheet.h"

#include "platform/sharing/XdgShareSheet.h"

#include <mutex>

namespace platform {

namespace {

std::mutex gIShareSheetLock;
std::shared_ptr<IShareSheet> gSheet;

}  // namespace

IShareSheet& IShareSheet::Current() {
    std::lock_guard lock(gIShareSheetLock);
    if (!gSheet) gSheet = std::make_shared<XdgShareSheet>();
    return *gSheet;
}

void IShareSheet::Use(std::shared_ptr<IShareSheet> sheet) {
    std::lock_guard lock(gIShareSheetLock);
    gSheet = std::move(sheet);
}

}  // namespace platform
