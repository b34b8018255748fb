#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "foundation/messaging/AsyncMessageBroker.h"
#include "foundation/screens/TvProduct.h"
#include "foundation/screens/TvProductGrid.h"
#include "foundation/views/EmptyMessage.h"
#include "foundation/views/View.h"

#include <memory>
#include <vector>

// The TV accessories that fit this device, one per tile, each with a link to its web page.
class TvProductsView : public View {
public:
    std::vector<std::shared_ptr<const TvProduct>> allProducts;
    std::vector<engine::Ref<TvProductGrid>> productGrids;
    engine::Ref<engine::GameObject> container;
    AsyncMessageBroker<EmptyMessage> onTapClose;

    void OnTapCloseButton();
    void OnTapBuyNowButton(const TvProduct& product);

    void OnStarted() override;
};
