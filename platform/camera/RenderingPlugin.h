#pragma once

#include <cstdint>

// The native render plugin. Here the camera picture reaches the screen by a CPU upload of the
// copied frame, so the render event does nothing; the texture handed over is only remembered.
extern "C" {

typedef void (*RenderingPlugin_RenderEvent)(int32_t eventId);

RenderingPlugin_RenderEvent GetRenderEventFunc();
void SetTextureFromEngine(void* nativeTexture, int32_t width, int32_t height);
// The texture last handed over (for the engine's own upload), and its size.
void* RenderingPlugin_CurrentTexture(int32_t* width, int32_t* height);
// Render events run so far with this id (0 for ids outside 0..7).
int64_t RenderingPlugin_RenderEventCount(int32_t eventId);
}
