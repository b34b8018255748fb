#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reactive/ReactiveProperty.h"
#include "engine/reactive/Subscription.h"
#include "foundation/messaging/AsyncMessageBroker.h"
#include "gameruntime/views/SessionVideoView.h"
#include "gameruntime/views/SessionVideoViewModel.h"

#include <memory>
#include <vector>

namespace Fizzmoor::Common {

// Session videos in a fixed set of cells (one cell for the admin screen's single view): each new
// list is shown in as many cells as there are, muted, with the cells' share and download taps
// forwarded with the cell's model. Main thread.
class VideoGridView : public engine::Component {
public:
    using VideoModel = std::shared_ptr<SessionVideoViewModel>;

    std::vector<engine::Ref<SessionVideoView>> sessionVideoViews;
    engine::ReactiveProperty<std::vector<VideoModel>> sessionVideoViewModels{std::vector<VideoModel>{}};
    AsyncMessageBroker<VideoModel> onTapShareVideo;
    AsyncMessageBroker<VideoModel> onTapDownloadVideo;

    void OnStarted() override { SetupBinding(); }
    void SetupBinding();
    // An empty list: every cell hidden.
    void Reset();

    // The models the cells show now, in cell order.
    const std::vector<VideoModel>& shownModels() const { return shown_; }

private:
    void Show(const std::vector<VideoModel>& models);

    bool bound_ = false;
    std::vector<VideoModel> shown_;
};

}  // namespace Fizzmoor::Common
