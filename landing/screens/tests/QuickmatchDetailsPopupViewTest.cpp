/*
 * Tests the popup that picks how many rounds a quickmatch has, by building a small scene around it
 * and reading back labels, buttons, stored preference and configuration. Open wires a new view and
 * runs one frame, after which a test calls the view's public methods directly. The choice leaves
 * the view in two ways: through the config object shared with the fixture, and through a saved
 * preference that Saved reads. A preference must be stored before Open for the view to start from
 * it.
 */
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "foundation/storage/PlayerPrefsStore.h"
#include "gameruntime/definitions/BestOfNMetagameConfig.h"
#include "landing/gallery/PartyMetaGameTile.h"
#include "landing/screens/QuickmatchDetailsPopupView.h"
#include "landing/testing/LandingServicesFixture.h"

namespace {

using Fizzmoor::Common::QuickmatchDetailsPopupView;

class QuickmatchDetailsPopupViewTest : public LandingServicesFixture {
protected:
    void SetUp() override {
        LandingServicesFixture::SetUp();
        UseAppStrings("en");
    }
    engine::ui::Button& StepButton(engine::GameObject& parent, const char* name) {
        engine::GameObject& object = engine::GameObject::Create(name, &parent);
        engine::ui::RectTransform::Of(object);
        auto& button = object.AddComponent<engine::ui::Button>();
        // Open never assigns incrementButtonImage or decrementButtonImage, so the view has to take
        // them from the scene itself. This child supplies the Image, and the tests check that it
        // is hidden at a limit.
        engine::GameObject& icon = engine::GameObject::Create("Icon", &object);
        engine::ui::RectTransform::Of(icon);
        icon.AddComponent<engine::ui::Image>();
        return button;
    }
    QuickmatchDetailsPopupView* Open(int games = 40) {
        QuickmatchDetailsPopupView* view = nullptr;
        test->LoadScene([&](engine::Scene& scene) {
            engine::GameObject& root = scene.CreateGameObject("Popup");
            engine::ui::RectTransform::Of(root);
            root.AddComponent<engine::ui::Canvas>();
            root.AddComponent<engine::ui::CanvasGroup>();
            view = &root.AddComponent<QuickmatchDetailsPopupView>();
            // The fields are filled inside the load callback, before the first frame runs, so the
            // view starts with its games count, config and labels in place.
            view->availableMiniGames = games;
            view->bestOfNMetagameConfig = config;
            view->decrementButton = &StepButton(root, "Fewer");
            view->incrementButton = &StepButton(root, "More");
            auto label = [&root](const char* name) {
                engine::GameObject& object = engine::GameObject::Create(name, &root);
                return &object.AddComponent<engine::ui::Text>();
            };
            view->playerAndDurationLabel = label("PlayersAndDuration");
            view->introLabel = label("Intro");
            view->numberOfRoundsLabel = label("Rounds");
            view->roundsLabel = label("RoundsWord");
        });
        test->RunFrames(1);
        return view;
    }
    // Gives 0 when no choice is stored, which cannot be mistaken for a choice because the lowest
    // count is 1.
    int Saved() { return PlayerPrefsStore::store().GetInt(PlayerPrefsStore::Key::selectedBestOfNRound, 0); }
    std::shared_ptr<BestOfNMetagameConfig> config = std::make_shared<BestOfNMetagameConfig>();
};

TEST_F(QuickmatchDetailsPopupViewTest, TheFirstOpeningPlaysBestOfNineAndWritesTheSharedConfiguration) {
    config->numberOfRounds = 3;
    QuickmatchDetailsPopupView* view = Open();
    EXPECT_EQ(view->maximumRounds, 17);
    EXPECT_EQ(view->NumberOfRounds(), 9);
    EXPECT_EQ(config->numberOfRounds, 9) << "written even when nobody changes anything";
    // The label shows the wins needed, not the rounds: best of 9 needs (9 + 1) / 2 = 5.
    EXPECT_EQ(view->numberOfRoundsLabel->text(), "5");
    EXPECT_EQ(view->introLabel->text(), "First to win 5 games wins the match!");
    EXPECT_EQ(view->playerAndDurationLabel->text(), "2 players • 8 min");
    EXPECT_EQ(view->roundsLabel->text(), "wins");
    EXPECT_TRUE(view->incrementButton->interactable());
    EXPECT_TRUE(view->decrementButton->interactable());
    EXPECT_EQ(Saved(), 0) << "nothing is stored before a choice";
}

TEST_F(QuickmatchDetailsPopupViewTest, PlusAndMinusMoveByTwoWithinOneAndTheMaximum) {
    QuickmatchDetailsPopupView* view = Open();
    // From 9, four steps reach 17; the fifth would give 19, so the count stays.
    for (int expected : {11, 13, 15, 17, 17}) {
        view->IncrementNumberOfRounds();
        EXPECT_EQ(view->NumberOfRounds(), expected);
    }
    EXPECT_FALSE(view->incrementButton->interactable());
    EXPECT_FALSE(view->incrementButtonImage->gameObject().activeSelf());
    EXPECT_EQ(Saved(), 17);
    view->SetNumberOfRounds(3);
    view->DecrementNumberOfRounds();
    EXPECT_EQ(view->NumberOfRounds(), 1);
    EXPECT_FALSE(view->decrementButton->interactable());
    EXPECT_FALSE(view->decrementButtonImage->gameObject().activeSelf());
    view->DecrementNumberOfRounds();
    EXPECT_EQ(view->NumberOfRounds(), 1) << "-1 is refused";
    EXPECT_EQ(Saved(), 1);
    EXPECT_EQ(config->numberOfRounds, 1);
}

TEST_F(QuickmatchDetailsPopupViewTest, TheDurationEstimateFollowsTheRounds) {
    QuickmatchDetailsPopupView* view = Open();
    view->SetNumberOfRounds(1);
    // Pairs of rounds and minutes. They fit 1.5 minutes per win needed, rounded up: 5 rounds need
    // 3 wins, so 4.5 minutes, shown as 5.
    const std::pair<int, int> table[] = {{1, 2}, {3, 3}, {5, 5}, {7, 6}, {9, 8}, {11, 9}, {13, 11}, {15, 12}, {17, 14}};
    for (const auto& [rounds, minutes] : table) {
        view->SetNumberOfRounds(rounds);
        EXPECT_EQ(view->playerAndDurationLabel->text(), "2 players • " + std::to_string(minutes) + " min") << rounds;
    }
}

TEST_F(QuickmatchDetailsPopupViewTest, AStoredChoiceIsMadeOddAndKeptWithinTheMaximum) {
    struct Case {
        int stored, opened;
    };
    // An even choice drops to the odd number below (8 to 7), one above the maximum is cut to 17,
    // and zero or less counts as no choice and gives 9.
    for (const Case& c : {Case{8, 7}, Case{21, 17}, Case{0, 9}, Case{-4, 9}, Case{5, 5}}) {
        PlayerPrefsStore::store().SetInt(PlayerPrefsStore::Key::selectedBestOfNRound, c.stored);
        EXPECT_EQ(Open()->NumberOfRounds(), c.opened) << c.stored;
    }
}

TEST_F(QuickmatchDetailsPopupViewTest, AFewGamesLowerTheMaximumToAnOddCount) {
    struct Case {
        int games, maximum;
    };
    // An even number of games loses one (8 gives 7), while 40 games still stop at 17.
    for (const Case& c : {Case{8, 7}, Case{9, 9}, Case{40, 17}}) EXPECT_EQ(Open(c.games)->maximumRounds, c.maximum) << c.games;
}

TEST_F(QuickmatchDetailsPopupViewTest, TheLabelsFollowALanguageChange) {
    QuickmatchDetailsPopupView* view = Open();
    UseAppStrings("zh-Hans");
    // No frame runs after this call, so the labels must already be translated when it returns.
    view->UpdateLocalizedStrings(nullptr).Forget("locale");
    EXPECT_EQ(view->roundsLabel->text(), "胜");
    EXPECT_EQ(view->introLabel->text(), "先赢 5 局的一方获胜！");
}

}  // namespace
