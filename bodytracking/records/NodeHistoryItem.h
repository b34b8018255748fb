#pragma once

#include <memory>

#include "bodytracking/records/PoseNode.h"

namespace Lumo {

// One sample of a followed node for the directional-motion analyser.
class NodeHistoryItem {
public:
    std::shared_ptr<PoseNode> node;
    double pixelPerInch = 0;
};

}  // namespace Lumo
