#pragma once

#include <thread>

namespace engine {

// Which thread runs the frame loop. The engine binds it at start; tests bind the test thread.
class MainThread {
public:
    static void Bind();
    static bool IsCurrent();
    static std::thread::id Id();
};

}  // namespace engine
