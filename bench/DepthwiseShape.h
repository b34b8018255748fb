#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <vector>

namespace bench {

// A depthwise layer for the kernel benches: an image, its window and stride (TensorFlow's SAME
// padding).
struct DepthwiseShape {
    std::size_t height, width, channels, kernel, stride;
};

// The depthwise layers of the game's networks (pose_detection, pose_landmark_full and _heavy,
// hand_landmark_224_full, palm_detection_192_full).
inline const DepthwiseShape kNetworkDepthwiseShapes[] = {
    {112, 112, 24, 3, 1}, {128, 128, 24, 3, 1}, {64, 64, 32, 3, 1},   {112, 112, 64, 3, 2}, {28, 28, 240, 3, 2},
    {128, 128, 96, 3, 2}, {56, 56, 144, 3, 1},  {64, 64, 128, 3, 1},  {64, 64, 192, 3, 1},  {32, 32, 96, 3, 1},
    {28, 28, 96, 3, 1},   {16, 16, 672, 3, 1},  {16, 16, 192, 3, 1},  {14, 14, 480, 3, 1},  {14, 14, 192, 3, 1},
    {8, 8, 288, 3, 1},    {56, 56, 144, 5, 2},  {64, 64, 144, 5, 2},  {64, 64, 192, 5, 2},  {96, 96, 32, 5, 2},
    {48, 48, 64, 5, 2},   {24, 24, 128, 5, 2},  {16, 16, 528, 5, 2},  {16, 16, 960, 5, 2},  {14, 14, 672, 5, 2},
    {12, 12, 256, 5, 2},  {96, 96, 32, 5, 1},   {48, 48, 64, 5, 1},   {32, 32, 192, 5, 1},  {32, 32, 336, 5, 1},
    {28, 28, 240, 5, 1},  {24, 24, 128, 5, 1},  {16, 16, 384, 5, 1},  {16, 16, 528, 5, 1},  {16, 16, 672, 5, 1},
    {16, 16, 960, 5, 1},  {14, 14, 480, 5, 1},  {14, 14, 672, 5, 1},  {12, 12, 256, 5, 1},  {8, 8, 864, 5, 1},
    {8, 8, 1632, 5, 1},   {7, 7, 1152, 5, 1},   {6, 6, 256, 5, 1},    {64, 64, 144, 3, 1},  {32, 32, 56, 3, 1},
    {28, 28, 40, 3, 1},   {16, 16, 160, 3, 1},  {16, 16, 384, 3, 1},  {14, 14, 112, 3, 1},  {8, 8, 864, 3, 1},
    {8, 8, 1632, 3, 1},   {7, 7, 1152, 3, 1},   {4, 4, 288, 3, 1},    {2, 2, 288, 3, 1},
};

// The shapes of the arguments from `first` on (five numbers each), or the networks' when there are
// none; false (with a message on stderr) when they do not make whole, positive shapes.
inline bool DepthwiseShapesFromArguments(int argc, char** argv, int first, const char* program,
                                         std::vector<DepthwiseShape>& shapes) {
    if (argc <= first) {
        shapes.assign(std::begin(kNetworkDepthwiseShapes), std::end(kNetworkDepthwiseShapes));
        return true;
    }
    if ((argc - first) % 5 != 0) {
        std::fprintf(stderr, "usage: %s [THREADS [RUNS [H W C K S]...]]\n", program);
        return false;
    }
    for (int i = first; i + 4 < argc; i += 5) {
        DepthwiseShape s{};
        s.height = static_cast<std::size_t>(std::atoi(argv[i]));
        s.width = static_cast<std::size_t>(std::atoi(argv[i + 1]));
        s.channels = static_cast<std::size_t>(std::atoi(argv[i + 2]));
        s.kernel = static_cast<std::size_t>(std::atoi(argv[i + 3]));
        s.stride = static_cast<std::size_t>(std::atoi(argv[i + 4]));
        if (s.height == 0 || s.width == 0 || s.channels == 0 || s.kernel == 0 || s.stride == 0) {
            std::fprintf(stderr, "%s: every number of a shape must be positive\n", program);
            return false;
        }
        shapes.push_back(s);
    }
    return true;
}

}  // namespace bench
