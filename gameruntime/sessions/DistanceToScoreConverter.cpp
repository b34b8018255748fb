/*
 * Maps an object's position between two points to a score. OnStarted measures the track once,
 * OnFrame interpolates along it and passes the result to the points controller, and reaching the
 * end score sets isDone, which stops further updates and keeps the event from firing again.
 */
#include "gameruntime/sessions/DistanceToScoreConverter.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/time/Time.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace Fizzmoor::Common {

void DistanceToScoreConverter::OnStarted() {
    currentScore = startScore;
    totalDistance = glm::length(endPoint - startPoint);
    if (!pointsScoreController) {
        engine::LogError("DistanceToScoreConverter on " + gameObject().GetSceneObjectPath() +
                         ": no points score controller; the score cannot be updated");
    }
}

void DistanceToScoreConverter::OnFrame() {
    if (isDone || engine::Time::frameCount() % kFrameInterval != 0) return;
    glm::vec3 position = transform().position();
    // The min and max let the track run in either direction along an axis; std::clamp needs its
    // lower bound first.
    glm::vec3 clamped(std::clamp(position.x, std::min(startPoint.x, endPoint.x), std::max(startPoint.x, endPoint.x)),
                      std::clamp(position.y, std::min(startPoint.y, endPoint.y), std::max(startPoint.y, endPoint.y)),
                      0.0f);
    float d = glm::length(clamped - endPoint);
    // A zero-length track would divide by zero: it counts as reached.
    float line = totalDistance > 0.0f
                     ? static_cast<float>(startScore) +
                           (d - totalDistance) * static_cast<float>(endScore - startScore) / (0.0f - totalDistance)
                     : static_cast<float>(endScore);
    int32_t score = static_cast<int32_t>(std::trunc(line));
    currentScore = score;
    if (PointsScoreController* points = pointsScoreController.get()) points->SetPoints(score);
    if (score == endScore) {
        isDone = true;
        didReachEndScore.Invoke(score);
    }
}

}  // namespace Fizzmoor::Common
