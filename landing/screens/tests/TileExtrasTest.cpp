/*
 * Tests three small pieces of a game tile: a player-count selector, a download overlay and a
 * notify-me button. Each test builds its component and the child objects it refers to inside
 * LoadScene, then calls it directly and reads back its state. No frames are run, so each result
 * has to be in place as soon as the call returns. The selector and the button report outwards by
 * publishing, which the tests catch by subscribing beforehand.
 */
#include "engine/testing/TestEngine.h"
#include "engine/ui/Button.h"
#include "engine/ui/ProceduralImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "landing/screens/GameFlexiblePlayerNumberSelector.h"
#include "landing/screens/GameTileAddressableUIContainer.h"
#include "landing/screens/GameTileDetailsNotifyMeButton.h"

#include <gtest/gtest.h>

namespace {

using namespace Fizzmoor::Common;

class TileExtrasTest : public ::testing::Test {
protected:
    engine::GameObject& Child(engine::GameObject& parent, const char* name) {
        engine::GameObject& object = engine::GameObject::Create(name, &parent);
        engine::ui::RectTransform::Of(object);
        return object;
    }
    engine::testing::TestEngine test;
};

TEST_F(TileExtrasTest, ThePlayerSelectorCountsWithinItsBoundsAndPlayPublishesTheCount) {
    GameFlexiblePlayerNumberSelector* selector = nullptr;
    test.LoadScene([&](engine::Scene& scene) {
        engine::GameObject& root = scene.CreateGameObject("Selector");
        selector = &root.AddComponent<GameFlexiblePlayerNumberSelector>();
        engine::GameObject& container = Child(root, "Container");
        container.AddComponent<engine::ui::ProceduralImage>();
        engine::GameObject& left = Child(root, "Left");
        left.AddComponent<engine::ui::Button>();
        engine::GameObject& right = Child(root, "Right");
        right.AddComponent<engine::ui::Button>();
        engine::GameObject& text = Child(root, "Text");
        text.AddComponent<engine::ui::Text>();
        engine::GameObject& play = Child(root, "Play");
        play.AddComponent<engine::ui::Button>();
        play.AddComponent<engine::ui::ProceduralImage>();
        engine::GameObject& icon = Child(play, "Icon");
        icon.AddComponent<engine::ui::Image>();
        // Only the fields ending in GO are assigned. The typed ones read later, such as
        // selectorText and leftArrowButton, have to be filled by the selector from the components
        // on these objects.
        selector->selectorContainerGO = &container;
        selector->leftArrowGO = &left;
        selector->rightArrowGO = &right;
        selector->selectorTextGO = &text;
        selector->playButtonGO = &play;
        selector->playButtonIconGO = &icon;
    });
    const glm::vec4 tint{1.0f, 0.5f, 0.0f, 1.0f};
    const glm::vec4 background{0.1f, 0.1f, 0.3f, 1.0f};
    // The bounds are 1 and 4. The selector is expected to open at the upper one, hence 4P and a
    // disabled right arrow below.
    auto model = std::make_shared<GameFlexiblePlayerNumberSelectorViewModel>(1, 4, tint, background);
    std::vector<int> played;
    model->playDidPressed.Subscribe([&played](const int& count) { played.push_back(count); });
    selector->SetViewModel(model);
    EXPECT_EQ(selector->selectorText->text(), "4P");
    EXPECT_FALSE(selector->rightArrowButton->enabled());
    EXPECT_TRUE(selector->leftArrowButton->enabled());
    // The two colours are used crosswise: background for the text and the arrow, tint for the play
    // icon.
    EXPECT_EQ(selector->selectorText->color(), background);
    EXPECT_EQ(selector->playButtonIcon->color(), tint);
    EXPECT_EQ(selector->rightArrowButton->colors().normalColor, background);
    // Three steps down from 4 reach the lower bound, where the arrows swap: left off, right on.
    for (int i = 0; i < 3; ++i) selector->leftArrowButton->onClick.Invoke();
    EXPECT_EQ(selector->selectorText->text(), "1P");
    EXPECT_FALSE(selector->leftArrowButton->enabled());
    EXPECT_TRUE(selector->rightArrowButton->enabled());
    selector->playButton->onClick.Invoke();
    EXPECT_EQ(played, std::vector<int>{1});
}

TEST_F(TileExtrasTest, TheDownloadOverlayShowsSizeAndAtLeastASquareOfBarOrTheErrorOrNothing) {
    GameTileAddressableUIContainer* overlay = nullptr;
    test.LoadScene([&](engine::Scene& scene) {
        engine::GameObject& root = scene.CreateGameObject("Overlay");
        engine::ui::RectTransform::Of(root);
        overlay = &root.AddComponent<GameTileAddressableUIContainer>();
        engine::GameObject& label = Child(root, "Label");
        label.AddComponent<engine::ui::Text>();
        engine::GameObject& bar = Child(root, "Bar");
        // A bar 400 wide and 20 high sets the figures below: full progress would be 400 and the
        // smallest fill 20.
        engine::ui::RectTransform::Of(bar).SetSizeDelta({400.0f, 20.0f});
        engine::GameObject& fill = Child(bar, "Fill");
        // Both anchors sit at x = 0, so the fill's width is its own size and can follow the
        // progress, while its height stretches to the bar's 20.
        engine::ui::RectTransform::Of(fill).SetAnchorMin({0.0f, 0.0f});
        engine::ui::RectTransform::Of(fill).SetAnchorMax({0.0f, 1.0f});
        overlay->messageLabelGO = &label;
        overlay->progressBarGO = &bar;
        overlay->currentProgressGO = &fill;
        overlay->downloadingString = {LocalizationTableName::Main, "no_such_key_downloading"};
        overlay->connectionErrorString = {LocalizationTableName::Main, "no_such_key_error"};
    });
    EXPECT_FALSE(overlay->isDownloading());
    engine::DownloadStatus status;
    status.TotalBytes = 1572864000;
    status.DownloadedBytes = 1572864;  // 0.001 done
    overlay->UpdateWithDownloadHandle(engine::OperationStatus::None, status);
    EXPECT_TRUE(overlay->isDownloading());
    const std::string text = overlay->messageLabelGO->GetComponent<engine::ui::Text>()->text();
    // 1,572,864,000 / (1024 * 1024) = 1500, shown with a thousands separator. Only the size is
    // looked for, so the wording around it may vary.
    EXPECT_NE(text.find("(1,500MB)"), std::string::npos) << text;
    // 0.001 of 400 is 0.4, so the width is raised to the bar's height of 20.
    EXPECT_FLOAT_EQ(engine::ui::RectTransform::Of(*overlay->currentProgressGO).rect().width, 20.0f) << "never narrower than high";
    status.DownloadedBytes = status.TotalBytes / 2;
    overlay->UpdateWithDownloadHandle(engine::OperationStatus::None, status);
    EXPECT_FLOAT_EQ(engine::ui::RectTransform::Of(*overlay->currentProgressGO).rect().width, 200.0f);

    // Failure keeps the overlay and its label but hides the bar. The next None status brings the
    // bar back, and success hides the whole overlay.
    overlay->UpdateWithDownloadHandle(engine::OperationStatus::Failed, status);
    EXPECT_TRUE(overlay->gameObject().activeSelf());
    EXPECT_FALSE(overlay->progressBarGO->activeSelf());
    EXPECT_TRUE(overlay->messageLabelGO->activeSelf());
    overlay->UpdateWithDownloadHandle(engine::OperationStatus::None, status);
    EXPECT_TRUE(overlay->progressBarGO->activeSelf()) << "a later download shows the bar again";
    overlay->UpdateWithDownloadHandle(engine::OperationStatus::Succeeded, status);
    EXPECT_FALSE(overlay->gameObject().activeSelf());
}

TEST_F(TileExtrasTest, TheNotifyMeButtonPublishesItself) {
    GameTileDetailsNotifyMeButton* button = nullptr;
    test.LoadScene([&](engine::Scene& scene) {
        engine::GameObject& root = scene.CreateGameObject("NotifyMe");
        button = &root.AddComponent<GameTileDetailsNotifyMeButton>();
        engine::GameObject& text = Child(root, "Text");
        text.AddComponent<engine::ui::Text>();
        button->textGO = &text;
    });
    // Nothing in the test sets this field. It must be filled even though textGO was assigned after
    // the component was added and no frame has run.
    EXPECT_NE(button->text.get(), nullptr) << "found at creation";
    std::vector<GameTileDetailsNotifyMeButton*> pressed;
    button->didPress.Subscribe([&pressed](GameTileDetailsNotifyMeButton* const& which) { pressed.push_back(which); });
    button->Pressed();
    // Compares addresses: one press must publish exactly this component, once.
    EXPECT_EQ(pressed, std::vector<GameTileDetailsNotifyMeButton*>{button});
}

}  // namespace
