/*
 * Picks the products that fit this device and hands them to the tiles in list order, once, when
 * the screen starts, so the products and tiles must be set before that. Buying opens the product's
 * link and then reports the tap.
 */
#include "foundation/screens/TvProductsView.h"

#include "foundation/analytics/AnalyticsManager.h"
#include "foundation/screens/TVHelpView.h"
#include "platform/url/UrlOpener.h"

void TvProductsView::OnStarted() {
    View::OnStarted();
    const DeviceType device = TVHelpView::CurrentDeviceType();
    const ConnectorType connector = DeviceTypeChecker::GetConnectorType();
    std::vector<std::shared_ptr<const TvProduct>> shown;
    for (const auto& product : allProducts) {
        if (product && product->Supports(device, connector)) shown.push_back(product);
    }
    // The shorter list ends the loop: surplus products are not shown, and surplus tiles are left
    // as they were.
    for (size_t i = 0; i < shown.size() && i < productGrids.size(); ++i) {
        if (TvProductGrid* tile = productGrids[i].get()) tile->UpdateWithProduct(shown[i]);
    }
    if (device == DeviceType::Tablet) {
        if (engine::GameObject* box = container.get()) box->transform().SetLocalScale({0.75f, 0.75f, 1.0f});
    }
}

void TvProductsView::OnTapCloseButton() { onTapClose.Publish({}); }

void TvProductsView::OnTapBuyNowButton(const TvProduct& product) {
    platform::UrlOpener::OpenUrl(product.productLink);
    AnalyticsManager::shared().DidTapPurchaseProduct(product.productName, product.productLink);
}
