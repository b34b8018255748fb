/*
 * Counts the software rasteriser's threads by bringing up a throwaway renderer and reading the
 * thread names that Linux lists under /proc. The variable is cleared first, then the probe runs,
 * and both results end up in one context line.
 */
#include "bench/RasteriserThreads.h"

#include "engine/render/RenderSystem.h"
#include "engine/testing/TestEngine.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace jhbench {

namespace {

std::string Description(int running, const std::string& cleared) {
    std::string line = std::to_string(running) + (running == 0 ? " (no llvmpipe threads)" : "") +
                       ", Mesa's default, as the game runs it";
    if (!cleared.empty()) line += " (LP_NUM_THREADS=" + cleared + " cleared)";
    return line;
}

}  // namespace

std::string RasteriserThreads::UseTheGamesSetting() {
    const char* asked = std::getenv("LP_NUM_THREADS");
    // Copied before unsetenv, which may invalidate the pointer from getenv.
    std::string held = asked ? asked : "";
    unsetenv("LP_NUM_THREADS");
    return held;
}

int RasteriserThreads::Running() {
    int running = 0;
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty range and so a count of
    // 0.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name) && name.starts_with("llvmpipe-")) ++running;
    }
    return running;
}

std::pair<std::string, int> RasteriserThreads::Probe() {
    engine::testing::TestEngine test;
    engine::WindowSettings settings;
    settings.width = 64;
    settings.height = 36;
    settings.headless = true;
    engine::RenderSystem render(test.engine(), settings);
    // The count is taken before render is destroyed, as locals outlive the building of the return
    // value.
    return {render.window().description(), Running()};
}

void RasteriserThreads::DescribeInBenchOutput() {
    const std::string cleared = UseTheGamesSetting();
    const auto [renderer, running] = Probe();
    benchmark::AddCustomContext("renderer", renderer);
    benchmark::AddCustomContext("rasteriser threads", Description(running, cleared));
}

}  // namespace jhbench
