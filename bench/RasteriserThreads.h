#pragma once

#include <string>
#include <utility>

namespace jhbench {

// Mesa's software rasteriser as the game runs it: the game leaves LP_NUM_THREADS alone, so the
// rasteriser draws on the threads Mesa starts by default (one per core). The test runs set it to
// 0 (drawing on the calling thread); a bench that draws measures what a player gets only with that
// cleared before its first GL context.
class RasteriserThreads {
public:
    // Clears LP_NUM_THREADS; answers the value it held ("" when it was not set).
    static std::string UseTheGamesSetting();
    // The rasteriser threads running in this process (Mesa names them "llvmpipe-N"); 0 for a
    // hardware renderer or while no context is alive.
    static int Running();
    // Makes a small headless context like the benches' own: the driver's description and the
    // rasteriser threads running while the context is alive.
    static std::pair<std::string, int> Probe();
    // Clears LP_NUM_THREADS, makes a small headless context like the benches' own and adds to
    // the bench's output the lines "renderer" (the driver's own description) and "rasteriser
    // threads" (how many it started, and what was cleared). Before benchmark::Initialize.
    static void DescribeInBenchOutput();
};

}  // namespace jhbench
