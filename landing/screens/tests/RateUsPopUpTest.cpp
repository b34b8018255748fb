/*
 * Drives the rating popup from the star tap to the thanks panels and checks which panel shows,
 * which analytics events go out and which rating the close callback gets. A tap reaches the star
 * group, whose onRatingUpdate passes the rating to the popup; submitting then leads to the
 * feedback panel or the five-star panel. Store requests end in a recording opener instead of the
 * platform, so it is installed before the popup is built and removed in TearDown.
 */
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "landing/screens/RateUsPopUp.h"
#include "landing/screens/RateUsStarGroup.h"
#include "landing/testing/LandingServicesFixture.h"
#include "platform/url/UrlOpener.h"

namespace {

using namespace Fizzmoor::Common;

// Records the addresses it is asked to open.
class RecordingUrlOpener : public platform::IUrlOpener {
public:
    bool OpenUrl(const std::string& url) override {
        urls.push_back(url);
        return true;
    }
    bool OpenAppSettings() override { return true; }
    std::vector<std::string> urls;
};

class RateUsPopUpTest : public LandingServicesFixture {
protected:
    void SetUp() override {
        LandingServicesFixture::SetUp();
        opener = std::make_shared<RecordingUrlOpener>();
        // Set through a static call, so it would outlive the fixture if TearDown did not clear it.
        platform::UrlOpener::Use(opener);
        test->LoadScene([this](engine::Scene& scene) {
            engine::GameObject& root = scene.CreateGameObject("RateUs");
            popup = &root.AddComponent<RateUsPopUp>();
            auto panel = [&root](const char* name) {
                engine::GameObject& object = engine::GameObject::Create(name, &root);
                return engine::Ref<engine::GameObject>(&object);
            };
            popup->mainPopUp = panel("Main");
            popup->disabledButtonSubmitRating = panel("RatingCover");
            popup->fiveStarPopUp = panel("FiveStars");
            popup->thanksRatingPopUp = panel("ThanksRating");
            popup->feedbackPopUp = panel("Feedback");
            popup->disabledButtonSubmitFeedback = panel("FeedbackCover");
            popup->thanksFeedbackPopUp = panel("ThanksFeedback");
            engine::GameObject& row = engine::GameObject::Create("Stars", &root);
            stars = &row.AddComponent<RateUsStarGroup>();
            for (int i = 0; i < 5; ++i) {
                engine::GameObject& star = engine::GameObject::Create("Star", &row);
                auto& toggle = star.AddComponent<RateUsStarToggle>();
                toggle.button = &star.AddComponent<engine::ui::Button>();
                toggle.toggleGraphic = &engine::GameObject::Create("Filled", &star);
                stars->toggles[static_cast<size_t>(i)] = &toggle;
            }
            // The handler holds a Ref and tests it before use, so a rating sent after the popup is
            // gone is ignored.
            engine::Ref<RateUsPopUp> ref(popup);
            stars->onRatingUpdate.Add([ref](int rating) {
                if (ref) ref->OnRatingUpdate(rating);
            });
            // Each close adds its rating to closedWith and completes at once, so a test can read
            // it without running a frame.
            popup->Initialize([this](int32_t rating) -> engine::Task<void> {
                closedWith.push_back(rating);
                co_return;
            });
        });
        test->RunFrames(1);
    }
    void TearDown() override {
        platform::UrlOpener::Use(nullptr);
        LandingServicesFixture::TearDown();
    }
    // Taps by index from 0, so Star(3) gives a rating of 4.
    void Star(int index) { stars->toggles[static_cast<size_t>(index)]->button->onClick.Invoke(); }
    // One flag per star in toggle order, true where the filled graphic is active, so a whole row
    // can be compared at once.
    std::vector<bool> Lit() const {
        std::vector<bool> out;
        for (const auto& toggle : stars->toggles) out.push_back(toggle->toggleGraphic->activeSelf());
        return out;
    }

    std::shared_ptr<RecordingUrlOpener> opener;
    RateUsPopUp* popup = nullptr;
    RateUsStarGroup* stars = nullptr;
    std::vector<int32_t> closedWith;
};

TEST_F(RateUsPopUpTest, StartsOnTheStarsWithSubmitCoveredAndSubmittingNoStarDoesNothing) {
    EXPECT_TRUE(popup->mainPopUp->activeSelf());
    EXPECT_FALSE(popup->fiveStarPopUp->activeSelf());
    EXPECT_FALSE(popup->feedbackPopUp->activeSelf());
    EXPECT_TRUE(popup->disabledButtonSubmitRating->activeSelf());
    // With no star chosen the call must leave the main panel up and send no event, even when the
    // method is called directly, past the cover.
    popup->OnSubmitRating();
    EXPECT_TRUE(popup->mainPopUp->activeSelf());
    EXPECT_TRUE(EventNames().empty());
}

TEST_F(RateUsPopUpTest, StarsLightUpToTheTappedOneAndReportItsRating) {
    Star(2);
    EXPECT_EQ(Lit(), (std::vector<bool>{true, true, true, false, false}));
    EXPECT_EQ(popup->currentRating, 3);
    EXPECT_FALSE(popup->disabledButtonSubmitRating->activeSelf());
    Star(0);
    EXPECT_EQ(Lit(), (std::vector<bool>{true, false, false, false, false}));
    EXPECT_EQ(stars->rating, 1);
}

TEST_F(RateUsPopUpTest, FourStarsOpenTheQuestionnaireAndFiveTheStoreRequest) {
    // Saved before submitting because the rating event carries this count as metagamesCompleted.
    saveFile->Save(std::string("kTimesCompletedMetagame"), 12);
    Star(3);
    popup->OnSubmitRating();
    EXPECT_FALSE(popup->mainPopUp->activeSelf());
    EXPECT_TRUE(popup->feedbackPopUp->activeSelf());
    // An assert, since the next lines index the first event and would read past the end of an
    // empty list.
    ASSERT_EQ(Events("in_app_rating").size(), 1u);
    EXPECT_EQ(Events("in_app_rating")[0]["rating"], 4);
    EXPECT_EQ(Events("in_app_rating")[0]["metagamesCompleted"], 12);

    // Restarts the same popup for a second round, with the scene and its wiring kept.
    popup->OnStarted();
    Star(4);
    popup->OnSubmitRating();
    EXPECT_TRUE(popup->fiveStarPopUp->activeSelf());
    EXPECT_EQ(EventNames().back(), "show_rate_us_review");
    popup->OnOpenAppReview().Forget("review");
    EXPECT_EQ(opener->urls, std::vector<std::string>{popup->storeUrl});
    EXPECT_FALSE(popup->fiveStarPopUp->activeSelf());
    EXPECT_FALSE(popup->thanksRatingPopUp->activeSelf());
    // The thanks panel comes after a delay, so it is checked as hidden first and again once these
    // frames have carried the clock past it.
    test->RunFrames(15);
    EXPECT_TRUE(popup->thanksRatingPopUp->activeSelf()) << "thanks after 0.2 s";
    EXPECT_EQ(EventNames().back(), "rate_us_review_write_review");
}

TEST_F(RateUsPopUpTest, ClosingReportsTheRatingAndSendsTheCloseEventOfTheVisiblePanel) {
    struct Case {
        const char* panel;
        const char* event;
    };
    // The name decides how far the popup is taken: main stops after the tap, five also submits,
    // thanks goes on through the store request and its delay. An empty event means that no close
    // event may appear.
    for (const Case& c : {Case{"main", "rate_us_main_close"}, Case{"five", "rate_us_review_close"}, Case{"thanks", ""}}) {
        SCOPED_TRACE(c.panel);
        // Without this, close events from the earlier passes would still be listed and the thanks
        // case would fail.
        product->ClearRecords();
        popup->OnStarted();
        Star(4);
        if (std::string(c.panel) != "main") popup->OnSubmitRating();
        if (std::string(c.panel) == "thanks") {
            popup->OnOpenAppReview().Forget("review");
            test->RunFrames(15);
        }
        popup->OnClose();
        EXPECT_EQ(closedWith.back(), 5);
        const auto names = EventNames();
        const bool closeSent = std::find(names.begin(), names.end(), "rate_us_main_close") != names.end() ||
                               std::find(names.begin(), names.end(), "rate_us_review_close") != names.end();
        if (*c.event) EXPECT_EQ(names.back(), c.event);
        else EXPECT_FALSE(closeSent) << "closing from the thanks panel sends no close event";
    }
}

TEST_F(RateUsPopUpTest, BlankFeedbackKeepsItsSubmitCovered) {
    struct Case {
        const char* text;
        bool covered;
    };
    for (const Case& c : {Case{"", true}, Case{"   ", true}, Case{"\t\n", true}, Case{"More games please", false}}) {
        popup->OnFeedbackFieldUpdate(c.text);
        EXPECT_EQ(popup->disabledButtonSubmitFeedback->activeSelf(), c.covered) << '"' << c.text << '"';
    }
    // The last text in the loop is a real message, so the submit button is uncovered by now.
    popup->OnSubmitFeedback();
    EXPECT_FALSE(popup->feedbackPopUp->activeSelf());
    EXPECT_TRUE(popup->thanksFeedbackPopUp->activeSelf());
}

}  // namespace
