#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "foundation/screens/TvProduct.h"

#include <memory>

// One product tile: its name and picture, and a buy-now tap that carries the product.
class TvProductGrid : public engine::Component {
public:
    std::shared_ptr<const TvProduct> product;
    engine::Event<const TvProduct&> didTapBuyNow;
    engine::Ref<engine::ui::Text> nameLabel;
    engine::Ref<engine::ui::Image> imageView;

    void UpdateWithProduct(std::shared_ptr<const TvProduct> value);
    void OnTapBuyNowButton();
};
