#pragma once

#include <string>

namespace engine {

// The system clipboard's text, through the window system. Before the video system is up (or on
// a window system without a clipboard) the text is kept for this process only. Main thread.
class Clipboard {
public:
    // False, logging why, when the window system refused the text (it is kept for this process).
    static bool SetText(const std::string& text);
    static std::string Text();
};

}  // namespace engine
