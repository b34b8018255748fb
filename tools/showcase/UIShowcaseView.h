#pragma once

#include "engine/async/Task.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "foundation/views/View.h"

#include <string>
#include <vector>

class AlertDialogView;

namespace Fizzmoor::Common {

// The UI showcase screen: a hero tile whose click grows a copy of it over the screen (five tweens
// of 0.5 s, out-cubic), removed by a click on the copy, and two buttons that open the alert
// dialog in its two-button form and in its text-input form. Main thread.
class UIShowcaseView : public View {
public:
    static constexpr float kGrowDuration = 0.5f;

    // The tile: a button with a child "Title" carrying a text element.
    engine::Ref<engine::GameObject> heroActivityTile;
    // What a copy is made from: the engine copies no live objects, so the tile comes from a
    // template that builds the same tile.
    engine::Prefab heroActivityTileTemplate;

    void OnStarted() override;

    void SetupHeroActivityTile();
    void OnTapOpenAlertDialog();
    void OnTapOpenInputPromptDialog();
    // Complete when the dialog has opened (at once, with none, when this view has no manager).
    engine::Task<void> OpenTestAlertDialog();
    engine::Task<void> OpenTestInputPromptDialog();

    // The copies alive, oldest first.
    std::vector<engine::GameObject*> heroTileCopies() const;
    // The last dialog opened.
    engine::Ref<AlertDialogView> openedDialog;

private:
    void OnTapHeroTile();

    engine::Ref<engine::GameObject> parentRect_;
    std::vector<engine::Ref<engine::GameObject>> copies_;
};

}  // namespace Fizzmoor::Common
