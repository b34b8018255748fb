#pragma once

#include "engine/core/Ref.h"
#include "engine/render/Texture.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/TableCell.h"

#include <memory>

namespace Fizzmoor::Common {

// A table cell that shows the 720p thumbnail of the session whose local id its member holds. The
// load is not awaited; a thumbnail that cannot be found leaves the image as it was, and a file
// that cannot be read or decoded is logged. Main thread.
class SessionThumbnailCell : public engine::ui::TableCell {
public:
    engine::Ref<engine::ui::RawImage> rawImage;
    // The shown picture, kept alive while the image refers to it.
    std::shared_ptr<engine::Texture> thumbnail;

    // Any value member (field or property).
    bool IsCompatibleWithMember(const engine::ui::TableMember& member) const override { return !member.isMethod(); }
    int GetPriority(const engine::ui::TableMember&) const override { return 10; }
    void UpdateContent() override;
};

}  // namespace Fizzmoor::Common
