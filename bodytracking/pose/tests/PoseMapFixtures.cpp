/*
 * Builds synthetic heat maps and limb direction fields from node positions the test picks itself,
 * so decoded poses can be compared with known numbers. One list of people feeds both map builders,
 * and the two calls need the same people and map size for nodes and limbs to line up. Channels are
 * interleaved: channel c of column x sits at x * channels + c in its row.
 */
#include "PoseMapFixtures.h"

#include <algorithm>
#include <cmath>

#include "bodytracking/records/PoseConfig.h"

namespace Lumo::testing {

PersonCells StandingPerson(float x) {
    return {{
        {x, 3},          // nose
        {x, 5},          // chest
        {x - 2, 5},      // right shoulder
        {x - 3, 7},      // right elbow
        {x - 3, 9},      // right wrist
        {x + 2, 5},      // left shoulder
        {x + 3, 7},      // left elbow
        {x + 3, 9},      // left wrist
        {x - 1, 10},     // right hip
        {x - 1, 12},     // right knee
        {x - 1, 14},     // right ankle
        {x + 1, 10},     // left hip
        {x + 1, 12},     // left knee
        {x + 1, 14},     // left ankle
        {x - 1, 2},      // right eye
        {x + 1, 2},      // left eye
        {x - 2, 3},      // right ear
        {x + 2, 3},      // left ear
    }};
}

cv::Mat NodeMaps(const std::vector<PersonCells>& people, int cols, int rows, int nodeChannels) {
    cv::Mat maps = cv::Mat::zeros(rows, cols, CV_32FC(nodeChannels));
    // One cell from a node the value is exp(-1 / 1.28) = 0.46, two cells away 0.04.
    const float sigma = 0.8f;
    for (const auto& person : people)
        for (int n = 0; n < std::min(18, nodeChannels); ++n)
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < cols; ++x) {
                    const float dx = x - person[n].x;
                    const float dy = y - person[n].y;
                    float& v = maps.ptr<float>(y)[x * nodeChannels + n];
                    // Taking the maximum keeps a peak at exactly 1 when Gaussians of two people
                    // overlap; a sum would raise and shift it.
                    v = std::max(v, std::exp(-(dx * dx + dy * dy) / (2 * sigma * sigma)));
                }
    return maps;
}

cv::Mat PafMaps(const std::vector<PersonCells>& people, int cols, int rows, int pafChannels) {
    cv::Mat maps = cv::Mat::zeros(rows, cols, CV_32FC(pafChannels));
    for (const auto& person : people)
        for (int k = 0; k < 17; ++k) {
            const cv::Point2f a = person[PoseConfig::limbToNodeIndexes[k].first];
            const cv::Point2f b = person[PoseConfig::limbToNodeIndexes[k].second];
            const cv::Point2f d = b - a;
            const float length = std::sqrt(d.dot(d));
            // Needs two distinct end nodes, since the length divides.
            const cv::Point2f u = d / length;
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < cols; ++x) {
                    const cv::Point2f p = cv::Point2f(float(x), float(y)) - a;
                    const float along = p.dot(u);
                    // The cross product with a unit vector is the distance from the limb's line,
                    // so across covers one cell to either side.
                    const float across = std::abs(p.x * u.y - p.y * u.x);
                    if (along < -1 || along > length + 1 || across > 1.0f) continue;
                    float* cell = maps.ptr<float>(y) + x * pafChannels;
                    cell[2 * k] = u.x;
                    cell[2 * k + 1] = u.y;
                }
        }
    return maps;
}

}  // namespace Lumo::testing
