/*
 * Holds the mock's one constant rectangle, spanning x from -0.59 to 0.60.
 */
#include "buildingblocks/standingheight/StandingHeightEstimatorMock.h"

namespace Fizzmoor::Common {

const cv::Rect2f StandingHeightEstimatorMock::standingRect(-0.59f, 0.03f, 1.19f, 1.98f);

}  // namespace Fizzmoor::Common
