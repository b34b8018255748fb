#pragma once

namespace engine {
class RenderSystem;
}

// Draws the debug panel over the game with Dear ImGui: the developer options by category and
// sort priority, editable in place, while the panel is visible (the gate's F1). Nothing is drawn
// until the gate has initialised the panel. Made by the app after the render system; main thread.
class DebugPanelView {
public:
    explicit DebugPanelView(engine::RenderSystem& render);
    ~DebugPanelView();
    DebugPanelView(const DebugPanelView&) = delete;
    DebugPanelView& operator=(const DebugPanelView&) = delete;

private:
    void Draw();

    engine::RenderSystem& render_;
    int observer_ = 0;
    int pass_ = 0;
    bool backendsReady_ = false;
    bool drawnSinceShown_ = false;
};
