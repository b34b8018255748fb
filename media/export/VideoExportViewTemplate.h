#pragma once

#include "engine/core/Prefab.h"

namespace Fizzmoor::Common {

// The scene data of the video export screen: title and back button; the highlight video with its
// share button on the left, the last mini-game's thumbnail with the download-all button on the
// right; the privacy button; and the five panels (leave warning, not enough space, download
// complete, failure, privacy), hidden, each over a dimmed screen.
class VideoExportViewTemplate {
public:
    static engine::Prefab Make();
};

}  // namespace Fizzmoor::Common
