#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/RawImage.h"
#include "engine/video/VideoPlayer.h"

#include <optional>
#include <string>

namespace Fizzmoor::Common {

// Plays the newest match highlight video while active: on activation it takes the last id of the
// match video registry (nothing when there is none), points collageVideoPath at that id's 720p
// video in the Temp session folder and plays it, muted and looping, in `player`, its pictures
// shown in `picture`; on deactivation it stops the player and releases the picture. Main thread.
class MetaGameVideoLoader : public engine::Component {
public:
    engine::Ref<engine::VideoPlayer> player;
    engine::Ref<engine::ui::RawImage> picture;

    // The local path of the newest highlight video; none before the first activation with one.
    const std::optional<std::string>& collageVideoPath() const { return collageVideoPath_; }

    void OnActivated() override;
    void OnDeactivated() override;

private:
    std::optional<std::string> collageVideoPath_;
};

}  // namespace Fizzmoor::Common
