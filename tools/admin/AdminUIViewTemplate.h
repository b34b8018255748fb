#pragma once

#include "engine/core/Prefab.h"

namespace Fizzmoor::Common {

// Scene data of the admin screen (laid out for 1280 x 720): the query inputs and buttons on top,
// the four tables on the left, the video views and the log panel on the right, and the hidden id
// import popup. Every widget is bound to its AdminUIView handler here.
class AdminUIViewTemplate {
public:
    static engine::Prefab Make();
};

}  // namespace Fizzmoor::Common
