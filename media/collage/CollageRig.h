#pragma once

namespace engine {
class GameObject;
}

namespace Fizzmoor::Common {

class CollageGenerator;

// The scene objects a collage generator works with, under `parent`: an orthographic collage
// camera that draws only the square canvas (kept on a 1x1 target between captures, so the
// canvas never reaches the screen), the 1080x1080 canvas (inactive until the first capture), the
// Square2X1 layout template (two 16:9 cells, one above the other, on a framed background) and
// two placeholder pictures. Main thread.
class CollageRig {
public:
    // Size of each cell and the margin around and between the cells, in canvas pixels.
    static constexpr int kCellWidth = 896;
    static constexpr int kCellHeight = 504;
    static constexpr int kMargin = 24;

    static CollageGenerator& Build(engine::GameObject& parent);
};

}  // namespace Fizzmoor::Common
