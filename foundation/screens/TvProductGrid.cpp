/*
 * Shows one product in a tile and passes its buy tap on; a null product leaves the old name and
 * picture but silences the tap.
 */
#include "foundation/screens/TvProductGrid.h"

void TvProductGrid::UpdateWithProduct(std::shared_ptr<const TvProduct> value) {
    product = std::move(value);
    if (!product) return;
    if (engine::ui::Text* name = nameLabel.get()) name->SetText(product->localizedProductName.GetLocalizedString());
    if (engine::ui::Image* image = imageView.get()) image->SetSprite(product->productImage);
}

void TvProductGrid::OnTapBuyNowButton() {
    if (product) didTapBuyNow.Invoke(*product);
}

