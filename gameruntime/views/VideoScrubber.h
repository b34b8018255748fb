#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/IEventSystemHandler.h"

namespace Fizzmoor::Common {

class SessionVideoView;

// On the session video's progress bar: passes its pointer presses, drags and releases to the
// SessionVideoView of videoView (looked up at start). Main thread, from the event system.
class VideoScrubber : public engine::Component,
                      public engine::ui::IPointerDownHandler,
                      public engine::ui::IDragHandler,
                      public engine::ui::IPointerUpHandler {
public:
    engine::Ref<engine::GameObject> videoView;
    engine::Ref<SessionVideoView> videoViewScript;

    void OnStarted() override;
    void OnPointerDown(engine::ui::PointerEventData& eventData) override;
    void OnDrag(engine::ui::PointerEventData& eventData) override;
    void OnPointerUp(engine::ui::PointerEventData& eventData) override;
};

}  // namespace Fizzmoor::Common
