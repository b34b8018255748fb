/*
 * Tests the TV help, TV products and privacy screens on object trees built by hand. The TV screens
 * read the device kind from UiSystem when they start, which happens in the first frame run, so
 * size, density, references and products must be set before it. Taps are made by calling the
 * handlers directly. Their effects are read from subscribed counters, the recording URL opener and
 * the recorded analytics events.
 */
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "foundation/screens/PrivacyView.h"
#include "foundation/screens/TVHelpView.h"
#include "foundation/screens/TvProductsView.h"
#include "foundation/screens/tests/ScreensFixture.h"

using engine::GameObject;

namespace {

class HelpScreensTest : public ScreensFixture {
protected:
    // Adds the canvas parts first and the view last. The view does not start until a frame runs,
    // which leaves the caller time to fill its public fields.
    template <class V>
    V& Screen(const std::string& name) {
        GameObject& root = GameObject::Create(name);
        root.AddComponent<engine::ui::Canvas>();
        root.AddComponent<engine::ui::CanvasGroup>();
        return root.AddComponent<V>();
    }
    // The products share one localized title, so tests tell them apart by productName, which also
    // ends the link.
    static std::shared_ptr<const TvProduct> Product(const std::string& name, std::vector<DeviceType> devices,
                                                    std::vector<ConnectorType> connectors) {
        auto product = std::make_shared<TvProduct>();
        product->productName = name;
        product->supportedDeviceType = std::move(devices);
        product->supportedConnectorType = std::move(connectors);
        product->localizedProductName = {LocalizationTableName::Main, "tv_products_title"};
        product->productLink = "https://shop.example.org/" + name;
        return product;
    }
    TvProductGrid& Tile(GameObject& parent) {
        GameObject& object = GameObject::Create("Tile", &parent);
        auto& tile = object.AddComponent<TvProductGrid>();
        tile.nameLabel = &GameObject::Create("Name", &object).AddComponent<engine::ui::Text>();
        tile.imageView = &GameObject::Create("Image", &object).AddComponent<engine::ui::Image>();
        return tile;
    }
};

TEST_F(HelpScreensTest, TvHelpNamesTheDeviceKindInTheCableText) {
    struct Case {
        glm::vec2 screen;
        float dpi;
        const char* word;
    };
    // 2400 by 1080 at 400 dpi is 6.0 by 2.7 inches and counts as a phone. 2048 by 1536 at 264 dpi
    // is about 7.8 by 5.8 inches and counts as a tablet, although its long side has fewer pixels.
    for (const Case& c : {Case{{2400.0f, 1080.0f}, 400.0f, "phone"}, Case{{2048.0f, 1536.0f}, 264.0f, "tablet"}}) {
        engine::ui::UiSystem::SetScreenSize(c.screen);
        engine::ui::UiSystem::SetScreenDpi(c.dpi);
        auto& view = Screen<TVHelpView>("TVHelp");
        view.cableLabel = &GameObject::Create("Cable", &view.gameObject()).AddComponent<engine::ui::Text>();
        view.mirrorLabel = &GameObject::Create("Mirror", &view.gameObject()).AddComponent<engine::ui::Text>();
        view.backgroundImage = &GameObject::Create("Background", &view.gameObject()).AddComponent<engine::ui::Image>();
        // These sprites keep the name they are made with, so the chosen background can be checked
        // as the device word plus ".png".
        view.androidPhoneBackground = engine::ui::Sprite::Missing("phone.png");
        view.androidTabletBackground = engine::ui::Sprite::Missing("tablet.png");
        test.RunFrames(1);
        EXPECT_EQ(view.cableLabel->text(), std::string("Connect your ") + c.word + " to the TV with an adapter cable.");
        EXPECT_EQ(view.mirrorLabel->text(), "Use Smart View or Screen Cast to show your device on the TV.");
        EXPECT_EQ(view.backgroundImage->sprite()->name, std::string(c.word) + ".png");
        EXPECT_EQ(EventNames().back(), "visit_tv_help");
        engine::DestroyImmediate(&view.gameObject());
    }
}

// No frame runs in this test, so OnStarted and its visit event do not happen. The event list
// therefore holds just the two taps, and it also shows that closing records nothing.
TEST_F(HelpScreensTest, TvHelpTapsGoToTheModelTheShopPageAndAnalytics) {
    auto& view = Screen<TVHelpView>("TVHelp");
    view.viewModel = std::make_shared<TVHelpViewModel>();
    int closes = 0, products = 0;
    view.viewModel->onTapClose.Subscribe([&](const EmptyMessage&) { ++closes; });
    view.viewModel->onTapViewProducts.Subscribe([&](const EmptyMessage&) { ++products; });
    view.OnTapCloseButton();
    view.OnTapViewProductsButton();
    view.OnTapLearnMore();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(products, 1);
    EXPECT_EQ(opener->urls, (std::vector<std::string>{"https://www.jollyhop.app/help/play-on-tv"}));
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"tap_tv_help_see_products", "tap_tv_help_learn_more"}));
    EXPECT_FALSE(view.OnBackPressed());
}

// On a USB-C phone the first product matches neither list. The second fits by connector with no
// device listed, the third by device with no connector listed, and the fourth by connector
// although it names only tablets. That leaves three matches for two tiles, filled in list order.
TEST_F(HelpScreensTest, ProductsShowOnlyThoseThatFitOnePerTile) {
    engine::ui::UiSystem::SetScreenSize({2400.0f, 1080.0f});
    engine::ui::UiSystem::SetScreenDpi(400.0f);  // a phone with USB-C
    auto& view = Screen<TvProductsView>("Products");
    view.allProducts = {
        Product("lightning-hdmi", {DeviceType::Tablet}, {ConnectorType::Lightning}),
        Product("usbc-hdmi", {}, {ConnectorType::UsbC}),
        Product("phone-cast", {DeviceType::Phone}, {}),
        Product("usbc-dock", {DeviceType::Tablet}, {ConnectorType::UsbC}),
    };
    GameObject& container = GameObject::Create("Container", &view.gameObject());
    view.container = &container;
    TvProductGrid& first = Tile(container);
    TvProductGrid& second = Tile(container);
    view.productGrids = {&first, &second};
    test.RunFrames(1);
    // An assertion, not an expectation: the lines below dereference both products, so the test has
    // to stop here if a tile stayed empty.
    ASSERT_TRUE(first.product && second.product);
    EXPECT_EQ(first.product->productName, "usbc-hdmi") << "the Lightning-only tablet adapter is left out";
    EXPECT_EQ(second.product->productName, "phone-cast") << "the fourth match has no tile";
    EXPECT_EQ(first.nameLabel->text(), "TV Adapters");
    EXPECT_EQ(container.transform().localScale(), glm::vec3(1.0f)) << "not scaled on a phone";

    // Joins the tile to the view for this test. The tap then runs from the tile through its event,
    // which carries the product, to the view's handler, which opens the link and records it.
    first.didTapBuyNow.Add([&view](const TvProduct& product) { view.OnTapBuyNowButton(product); });
    first.OnTapBuyNowButton();
    EXPECT_EQ(opener->urls, (std::vector<std::string>{"https://shop.example.org/usbc-hdmi"}));
    EXPECT_EQ(LastEvent("tap_purchase_tv_product")["product_name"], "usbc-hdmi");
    EXPECT_EQ(LastEvent("tap_purchase_tv_product")["product_link"], "https://shop.example.org/usbc-hdmi");
}

// The products view has no products or tiles here, so its filling loop does nothing; the container
// is scaled all the same, because that depends only on the device kind.
TEST_F(HelpScreensTest, ProductsAreScaledDownOnATabletAndPrivacyNextReachesTheModel) {
    engine::ui::UiSystem::SetScreenSize({2048.0f, 1536.0f});
    engine::ui::UiSystem::SetScreenDpi(264.0f);
    auto& products = Screen<TvProductsView>("Products");
    GameObject& container = GameObject::Create("Container", &products.gameObject());
    products.container = &container;
    test.RunFrames(1);
    EXPECT_EQ(container.transform().localScale(), glm::vec3(0.75f, 0.75f, 1.0f));

    // The privacy view needs just its model for this tap, so no frame is run for it.
    auto& privacy = Screen<PrivacyView>("Privacy");
    privacy.model = std::make_shared<PrivacyViewModel>();
    int next = 0;
    privacy.model->onTapNext.Subscribe([&](const EmptyMessage&) { ++next; });
    privacy.OnTapNext();
    EXPECT_EQ(next, 1);
}

}  // namespace
