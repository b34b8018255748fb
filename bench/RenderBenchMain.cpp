// The main of the benches that draw: the rasteriser as the game runs it, named in the output.

#include "bench/RasteriserThreads.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    jhbench::RasteriserThreads::DescribeInBenchOutput();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
