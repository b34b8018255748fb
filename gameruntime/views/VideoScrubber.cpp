/*
 * Forwards the progress bar's pointer events to the session video view. OnStarted looks the view
 * up through videoView, and while videoViewScript is unset the handlers drop their events.
 */
#include "gameruntime/views/VideoScrubber.h"

#include "gameruntime/views/SessionVideoView.h"

namespace Fizzmoor::Common {

void VideoScrubber::OnStarted() {
    if (videoView) videoViewScript = videoView->GetComponent<SessionVideoView>();
}

void VideoScrubber::OnPointerDown(engine::ui::PointerEventData&) {
    if (videoViewScript) videoViewScript->ScrubberOnPointerDown();
}

void VideoScrubber::OnDrag(engine::ui::PointerEventData&) {
    if (videoViewScript) videoViewScript->ScrubberOnDrag();
}

void VideoScrubber::OnPointerUp(engine::ui::PointerEventData&) {
    if (videoViewScript) videoViewScript->ScrubberOnPointerUp();
}

}  // namespace Fizzmoor::Common
