/*
 * Shows a list of video models in a fixed set of cells, paired by index. After SetupBinding, each
 * list delivered by sessionVideoViewModels runs Show, and Reset empties the grid by assigning an
 * empty list. Taps pass from a cell's model to the grid's own brokers.
 */
#include "tools/admin/VideoGridView.h"

#include <algorithm>

namespace Fizzmoor::Common {

void VideoGridView::SetupBinding() {
    // A second subscription would run Show twice for each list.
    if (bound_) return;
    bound_ = true;
    engine::Ref<VideoGridView> self(this);
    sessionVideoViewModels.Subscribe([self](const std::vector<VideoModel>& models) {
        if (VideoGridView* grid = self.get()) grid->Show(models);
    }).AddTo(destroyCancellationToken());
}

void VideoGridView::Show(const std::vector<VideoModel>& models) {
    // Hides leftovers of a longer list: with 6 cells and 4 models, 2 stay hidden.
    for (const auto& cell : sessionVideoViews) {
        if (cell) cell->gameObject().SetActive(false);
    }
    shown_.clear();
    const size_t count = std::min(sessionVideoViews.size(), models.size());
    engine::Ref<VideoGridView> self(this);
    for (size_t i = 0; i < count; ++i) {
        SessionVideoView* cell = sessionVideoViews[i].get();
        // A null model leaves a gap; later ones keep their index.
        if (!cell || !models[i]) continue;
        VideoModel model = SessionVideoViewModel::Create(models[i]->videoUrl, models[i]->sessionLocalId);
        cell->gameObject().SetActive(true);
        cell->SetModel(model);
        cell->SetupVideoPlayer();
        cell->MuteVideo();
        // A strong pointer would make the model's broker keep its own model alive.
        std::weak_ptr<SessionVideoViewModel> weak = model;
        model->onTapShareVideo.Subscribe([self, weak](const EmptyMessage&) {
            VideoGridView* grid = self.get();
            if (auto shown = weak.lock(); grid && shown) grid->onTapShareVideo.Publish(shown);
        }, destroyCancellationToken());
        model->onTapDownloadVideo.Subscribe([self, weak](const EmptyMessage&) {
            VideoGridView* grid = self.get();
            if (auto shown = weak.lock(); grid && shown) grid->onTapDownloadVideo.Publish(shown);
        }, destroyCancellationToken());
        shown_.push_back(model);
    }
}

void VideoGridView::Reset() { sessionVideoViewModels = std::vector<VideoModel>{}; }

}  // namespace Fizzmoor::Common
