/*
 * Turns the click position into a link index and passes that link's id to the system. Clicks
 * beside a link, or on an object without text, do nothing.
 */
#include "foundation/ui/OpenLink.h"

#include "engine/core/GameObject.h"

#include "engine/ui/PointerEventData.h"
#include "engine/ui/Text.h"
#include "platform/url/UrlOpener.h"

void OpenLink::OnPointerClick(engine::ui::PointerEventData& eventData) {
    auto* text = GetComponent<engine::ui::Text>();
    if (!text) return;
    const int index = text->FindIntersectingLink(eventData.position);
    // A negative index means no link was hit.
    if (index < 0) return;
    const std::vector<engine::ui::TextLinkInfo> links = text->links();
    if (index < static_cast<int>(links.size())) platform::UrlOpener::OpenUrl(links[static_cast<size_t>(index)].linkId);
}
