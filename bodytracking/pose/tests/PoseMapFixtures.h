#pragma once

#include <array>
#include <vector>

#include <opencv2/core/mat.hpp>
#include <opencv2/core/types.hpp>

namespace Lumo::testing {

// 18 node positions in map cells (column, row), in the node order of Pose.
using PersonCells = std::array<cv::Point2f, 18>;

// A standing person 12 cells tall with its chest at (chestX, 5), clear of the map's border rows.
PersonCells StandingPerson(float chestX);

// Network-like outputs for the given people: Gaussian heat-map peaks (value 1 at the node) and
// unit limb direction fields within one cell of each limb. Channels past the skeleton's stay 0;
// fewer node channels than 18 keep only the first nodes. pafChannels >= 34.
cv::Mat NodeMaps(const std::vector<PersonCells>& people, int cols, int rows, int nodeChannels = 18);
cv::Mat PafMaps(const std::vector<PersonCells>& people, int cols, int rows, int pafChannels = 34);

// Where the decoder reports a node of cell c on maps upscaled by 8 (pixel centres align).
inline float UpscaledPixel(float cell) { return 8 * cell + 3.5f; }

}  // namespace Lumo::testing
