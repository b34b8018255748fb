#include "platform/camera/RenderingPlugin.h"

#include <atomic>

namespace {
std::atomic<void*> gTexture{nullptr};
std::atomic<int32_t> gWidth{0};
std::atomic<int32_t> gHeight{0};

void OnRenderEvent(int32_t) {}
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
}
