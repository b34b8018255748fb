/*
 * Counts render events by id and remembers the last texture handed over with its size. The values
 * are atomics, so event, setter and query calls may come from different threads without a lock.
 */
#include "platform/camera/RenderingPlugin.h"

#include <atomic>

namespace {
std::atomic<void*> gTexture{nullptr};
std::atomic<int32_t> gWidth{0};
std::atomic<int32_t> gHeight{0};

// Events seen per id (ids 0..7), for the status of the camera sessions.
constexpr int32_t kEventIds = 8;
std::atomic<int64_t> gEventCounts[kEventIds];

// Ids outside 0..7 are dropped here, since the id indexes gEventCounts directly.
void OnRenderEvent(int32_t eventId) {
    if (eventId >= 0 && eventId < kEventIds) ++gEventCounts[eventId];
}
}  // namespace

extern "C" {

RenderingPlugin_RenderEvent GetRenderEventFunc() { return &OnRenderEvent; }

void SetTextureFromEngine(void* nativeTexture, int32_t width, int32_t height) {
    gTexture = nativeTexture;
    gWidth = width;
    gHeight = height;
}

void* RenderingPlugin_CurrentTexture(int32_t* width, int32_t* height) {
    if (width) *width = gWidth;
    if (height) *height = gHeight;
    return gTexture;
}

int64_t RenderingPlugin_RenderEventCount(int32_t eventId) {
    return eventId >= 0 && eventId < kEventIds ? gEventCounts[eventId].load() : 0;
}
}
