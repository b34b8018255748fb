/*
 * Tests the match's views one at a time, without playing a match. Each test instantiates a view
 * from the rig's templates or from PartyMatchArt, sets what the view reads at its start, runs
 * frames at a fixed step, and then checks which objects are switched on and which messages were
 * sent. References and settings must be in place before the first frame, since the views act on
 * them from then on. The later tests cover the drawn art: where costume pieces land in the
 * picture, the picture made from a recording, the music and the box layers.
 */
#include "landing/partymatch/tests/MatchTestRig.h"

#include "engine/anim/FeedbackPlayer.h"
#include "foundation/storage/SaveFileUtils.h"
#include "bodytracking/detection/DetectionInputSetup.h"
#include "buildingblocks/followers/PointExtension.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Camera.h"
#include "engine/render/TextureIds.h"
#include "engine/ui/RawImage.h"
#include "gameruntime/core/MockCameraFeed.h"
#include "gameruntime/core/RecordedPlayersPicture.h"
#include "landing/gallery/BGMManager.h"
#include "landing/partymatch/PartyMatchArt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace Fizzmoor::Common {
namespace {

using namespace Fizzmoor::Common::testing;
using Winner = MetaGameSummaryView::WinnerType;

// The tests change the global config freely, as the copy taken in SetUp is put back afterwards,
// even when a test fails.
class MatchViewsTest : public LandingServicesFixture {
protected:
    void SetUp() override {
        LandingServicesFixture::SetUp();
        UseAppStrings();
        savedConfig = GlobalConfig::instance();
    }
    void TearDown() override {
        GlobalConfig::instance() = savedConfig;
        LandingServicesFixture::TearDown();
    }
    GlobalConfig savedConfig;
};

// Boxes 0 and 2 get a game and box 1 stays empty. Breaking them at different stages shows when a
// pick counts: before the shuffle none does, afterwards the first box with a game wins and closes
// the pick.
TEST_F(MatchViewsTest, BoxPickTakesOnlyTheFirstGameBoxBrokenAfterTheShuffleStarted) {
    GameBoxesBehaviour* boxes = nullptr;
    engine::Prefab icon = IconTemplate();
    engine::Prefab boxesTemplate = BoxesTemplate();
    test->LoadScene([&](engine::Scene&) { boxes = engine::Instantiate(boxesTemplate).GetComponent<GameBoxesBehaviour>(); });
    test->RunFrames(1);
    boxes->Init();
    EXPECT_FALSE(boxes->boxesForAnimation->activeSelf());
    EXPECT_FALSE(boxes->boxesForBreakParent->activeSelf());
    std::vector<int> picks;
    // Each pick is recorded in order, so the test sees how many were sent as well as which box
    // they named.
    boxes->selectedIndex.Add([&](int index) { picks.push_back(index); });
    // Box 1 stays empty.
    boxes->PopulateIconInfoAtIndex(&icon, 0, true);
    boxes->PopulateIconInfoAtIndex(nullptr, 1, false);
    boxes->PopulateIconInfoAtIndex(&icon, 2, false);
    boxes->PopulatePreviewMiniGameIcons(nullptr, 0, false);
    boxes->PopulatePreviewMiniGameIcons(&icon, 1, true);
    // The valid indexes are 0 to 2. This call and the one with -1 below go just past either end,
    // and both must only be logged.
    boxes->PopulatePreviewMiniGameIcons(&icon, 3, true);
    boxes->PopulateIconInfoAtIndex(&icon, -1, true);
    EXPECT_TRUE(test->log().Contains("Index is out of bound, current index is 3, but there are only $3 icons."));
    EXPECT_TRUE(test->log().Contains("Index is out of bound, current index is -1, but there are only $3 icons."));
    EXPECT_FALSE(boxes->boxForAnimationIconParents[0]->activeSelf()) << "no game: the shuffling box has no icon";
    EXPECT_EQ(boxes->boxesForBreak[1]->index, -1);
    EXPECT_EQ(boxes->boxesForBreak[2]->index, 2);

    boxes->boxesForBreak[0]->OnBroken();  // before the shuffle: ignored
    EXPECT_TRUE(picks.empty());
    boxes->StartShuffling();
    EXPECT_TRUE(boxes->boxesForAnimation->activeSelf());
    // Called directly in place of waiting for the animation. That the shuffle ends by itself is
    // tested at the end of the file.
    boxes->OnShuffleFinished();
    EXPECT_FALSE(boxes->boxesForAnimation->activeSelf());
    EXPECT_TRUE(boxes->boxesForBreakParent->activeSelf());
    boxes->boxesForBreak[1]->OnBroken();  // empty: picks nothing, hides its glow
    EXPECT_TRUE(picks.empty());
    EXPECT_FALSE(boxes->boxesForBreak[1]->discoGlow->activeSelf());
    boxes->boxesForBreak[2]->OnBroken();
    boxes->boxesForBreak[0]->OnBroken();  // a second pick: ignored
    // One entry is left of four breaks: box 0 came too early, box 1 was empty, box 2 sent its
    // index, and box 0 came again after the pick was closed.
    EXPECT_EQ(picks, std::vector<int>{2});
    EXPECT_FALSE(boxes->acceptingCallbacks);
    test->RunFrames(1);
    // The badge shows only where the creator set isNew before the icon's first frame.
    auto* first = boxes->boxesForBreak[0]->gameParent->GetComponentInChildren<GameSelectionIcon>(true);
    // Inactive objects are searched as well, so the icon is found whatever state its box is in.
    // Box 2 was filled with false, so its badge has to be hidden.
    auto* third = boxes->boxesForBreak[2]->gameParent->GetComponentInChildren<GameSelectionIcon>(true);
    EXPECT_TRUE(first->titleLabel->gameObject().activeSelf());
    EXPECT_EQ(first->titleLabel->text(), "New");
    EXPECT_FALSE(third->titleLabel->gameObject().activeSelf());
}

// Goes through the summary in the order a match uses it: empty star slots, scores and stars after
// some rounds, then the winner boards.
TEST_F(MatchViewsTest, ScorePanelsStarsAndWinnerBoards) {
    engine::Prefab summaryTemplate = SummaryTemplate();
    struct Case {
        int rounds;
        size_t slots;
    };
    // The slots shown are the wins that decide the match, rounds / 2 + 1 in whole numbers: 9
    // rounds give 5, 3 give 2, and 17 give 9, all the slots the template has.
    for (const Case& c : std::vector<Case>{{9, 5}, {3, 2}, {17, 9}}) {
        MetaGameSummaryView* summary = nullptr;
        auto config = std::make_shared<BestOfNMetagameConfig>();
        config->numberOfRounds = c.rounds;
        test->LoadScene([&](engine::Scene&) {
            summary = engine::Instantiate(summaryTemplate).GetComponent<MetaGameSummaryView>();
            // The template was made without a config, so each panel gets it here, ahead of the
            // first frame in which the slots are chosen.
            summary->playerOneScore->quickmatchConfig = config;
            summary->playerTwoScore->quickmatchConfig = config;
        });
        test->RunFrames(1);
        size_t shown = 0;
        for (const auto& slot : summary->playerOneScore->starContainers) shown += slot->activeSelf() ? 1 : 0;
        EXPECT_EQ(shown, c.slots) << c.rounds;
    }
    MetaGameSummaryView* summary = engine::FindObjectOfType<MetaGameSummaryView>();
    summary->playerOneScore->SetGameScore(3);
    // One call with 3 lights the first three stars and not just the third, which the count below
    // confirms.
    summary->playerOneScore->SetCurrentStar(3);
    summary->playerTwoScore->SetGameScore(1);
    summary->playerTwoScore->SetCurrentStar(1);
    summary->playerTwoScore->SetCurrentStar(0);  // never hides a star
    EXPECT_EQ(summary->playerOneScore->scoreLabel->text(), "3");
    EXPECT_EQ(summary->playerTwoScore->scoreLabel->text(), "1");
    // Counts the stars' own switches, so the result is the same when a parent object is hidden.
    auto lit = [](PlayerScore* score) {
        int count = 0;
        for (const auto& star : score->stars) count += star->activeSelf() ? 1 : 0;
        return count;
    };
    EXPECT_EQ(lit(summary->playerOneScore.get()), 3);
    EXPECT_EQ(lit(summary->playerTwoScore.get()), 1);
    EXPECT_TRUE(summary->scoreContainer->activeSelf());
    EXPECT_FALSE(summary->winnerContainer->activeSelf());
    EXPECT_FALSE(summary->collageButton->activeSelf());

    struct Boards {
        Winner winner;
        bool oneName, twoName, tie, one, two;
    };
    // The rows run on one and the same summary, so each transition also has to undo the one
    // before. After the tie, for example, the win of player one must hide the tie board and the
    // name of player two.
    for (const Boards& b : std::vector<Boards>{{Winner::Tie, true, true, true, false, false},
                                               {Winner::PlayerOne, true, false, false, true, false},
                                               {Winner::PlayerTwo, false, true, false, false, true}}) {
        summary->TransitionToWinnerView(b.winner);
        EXPECT_EQ(summary->playerOneNameLabel->activeSelf(), b.oneName);
        EXPECT_EQ(summary->playerTwoNameLabel->activeSelf(), b.twoName);
        EXPECT_EQ(summary->tieWinnerBoard->activeSelf(), b.tie);
        EXPECT_EQ(summary->playerOneWinnerBoard->activeSelf(), b.one);
        EXPECT_EQ(summary->playerTwoWinnerBoard->activeSelf(), b.two);
        EXPECT_FALSE(summary->scoreContainer->activeSelf());
        EXPECT_TRUE(summary->winnerContainer->activeSelf());
        EXPECT_TRUE(summary->collageButton->activeSelf());
    }
    // The winner view is entered once more, because the button is decided during the transition.
    // It was on after the last row, so this call must switch it off.
    GlobalConfig::instance().hideVideoCollage = true;
    summary->TransitionToWinnerView(Winner::Tie);
    EXPECT_FALSE(summary->collageButton->activeSelf());
}

// The hint is remembered in the save file and not in the view, so each step opens a new summary
// and looks at it after one frame.
TEST_F(MatchViewsTest, VideoButtonHintShowsUntilTappedOnce) {
    engine::Prefab summaryTemplate = SummaryTemplate();
    auto open = [&](bool withHint) {
        MetaGameSummaryView* summary = nullptr;
        test->LoadScene([&](engine::Scene&) {
            summary = engine::Instantiate(summaryTemplate).GetComponent<MetaGameSummaryView>();
            engine::GameObject& hint = engine::GameObject::Create("Hint", &summary->gameObject());
            // Starts hidden, so a hint that is on after the first frame was switched on by the
            // view.
            hint.SetActive(false);
            summary->feedbackShowCollageFtux = &hint.AddComponent<engine::FeedbackPlayer>();
            (void)withHint;
        });
        test->RunFrames(1);
        return summary;
    };
    int taps = 0;
    MetaGameSummaryView* summary = open(true);
    summary->onTapShowCollage.Subscribe([&](const EmptyMessage&) { ++taps; });
    EXPECT_TRUE(summary->feedbackShowCollageFtux->gameObject().activeSelf());
    // The first summary was closed without a tap, so nothing has been saved and the hint has to
    // come back.
    summary = open(true);
    EXPECT_TRUE(summary->feedbackShowCollageFtux->gameObject().activeSelf()) << "every summary until tapped";
    summary->onTapShowCollage.Subscribe([&](const EmptyMessage&) { ++taps; });
    // Runs what a tap on the button does: it sends the message, hides the hint and saves that it
    // was used. The first summary has a handler on the same counter, yet only the tapped one
    // sends, hence exactly one tap.
    summary->ShowSessionThumbnailCollages();
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(summary->feedbackShowCollageFtux->gameObject().activeSelf());
    // The default is false, so a true result proves that the key was written.
    EXPECT_TRUE(SaveFileUtils::store().Load<bool>(MetaGameSummaryView::kVideoExportFtuxKey, false));
    summary = open(true);
    EXPECT_FALSE(summary->feedbackShowCollageFtux->gameObject().activeSelf()) << "never again";
    // The saved tap is taken back first. Otherwise the hint would stay hidden because of it, and
    // the config switch would not be tested.
    saveFile->Save(MetaGameSummaryView::kVideoExportFtuxKey, false);
    GlobalConfig::instance().hideAllOnboardingPrompts = true;
    summary = open(true);
    EXPECT_FALSE(summary->feedbackShowCollageFtux->gameObject().activeSelf()) << "onboarding prompts hidden";
}

// Records each text the label shows with the time it appeared, then compares the whole sequence. A
// skipped, repeated or additional number makes the test fail.
TEST_F(MatchViewsTest, SafetyCountdownFromFiveToOneAndFromATemplateValue) {
    // The expected texts below are English, so the language is fixed.
    UseAppStrings("en");
    for (float duration : {5.0f, 3.0f, 1.0f}) {
        SafetyWarningInstructionView* warning = nullptr;
        engine::ui::Text* label = nullptr;
        test->LoadScene([&](engine::Scene& scene) {
            engine::GameObject& object = scene.CreateGameObject("Warning");
            warning = &object.AddComponent<SafetyWarningInstructionView>();
            warning->animationDuration = duration;
            label = &engine::GameObject::Create("Countdown", &object).AddComponent<engine::ui::Text>();
            warning->countdownLabel = label;
        });
        std::vector<std::pair<std::string, double>> shown;
        const double start = engine::Time::time();
        // Eight seconds of frames, longer than the longest countdown of 5 s, so a text that came
        // after the 1 would be recorded as well.
        for (int i = 0; i < 8 * 30; ++i) {
            test->RunFrames(1, 1.0 / 30.0);
            // Only changes are stored. The time is taken after the frame, so it can be late by up
            // to one frame, about 0.033 s.
            if (shown.empty() || shown.back().first != label->text()) shown.emplace_back(label->text(), engine::Time::time() - start);
        }
        std::vector<std::string> texts;
        for (const auto& [text, at] : shown) texts.push_back(text);
        std::vector<std::string> expected;
        // A duration of 3 expects the texts for 3, 2 and 1. There is none for 0, so the last text
        // stays.
        for (int n = static_cast<int>(duration); n >= 1; --n) expected.push_back("Starting in " + std::to_string(n));
        EXPECT_EQ(texts, expected) << duration;
        // The tolerance of 0.05 s leaves room for one frame of delay. With a duration of 1 there
        // is a single text and no gap to check.
        for (size_t i = 1; i < shown.size(); ++i) EXPECT_NEAR(shown[i].second - shown[i - 1].second, 1.0, 0.05);
    }
}

// Checks both ends of the timed pass: it comes once for a view that stays, and not at all for a
// view destroyed while it waits.
TEST_F(MatchViewsTest, PlacementInstructionWithoutSensorPassesOnceAndNotAfterLeaving) {
    auto build = [&](FirstTimeSetupInstructionView*& view) {
        test->LoadScene([&](engine::Scene& scene) {
            engine::GameObject& object = scene.CreateGameObject("Placement");
            view = &object.AddComponent<FirstTimeSetupInstructionView>();
            // The test never hides the button, so when it is found hidden after the first frame,
            // the view has done it.
            view->skipButton = &engine::GameObject::Create("Skip", &object);
        });
    };
    FirstTimeSetupInstructionView* view = nullptr;
    build(view);
    int passes = 0;
    view->onPlacementPass.Subscribe([&](const EmptyMessage&) { ++passes; });
    test->RunFrames(1, 1.0 / 30.0);
    EXPECT_FALSE(view->skipButton->activeSelf());
    const double start = engine::Time::time();
    // Waits for at most 12 s, so a pass that comes much too late fails here and not in the
    // comparison of times below.
    ASSERT_TRUE(test->RunUntil([&] { return passes > 0; }, 30 * 12, 1.0 / 30.0));
    EXPECT_NEAR(engine::Time::time() - start, 9.0, 0.1);
    EXPECT_TRUE(view->passedDevicePlacementCheck);
    // Another 4 s with the view still there, in which a second pass would be counted.
    test->RunFrames(120, 1.0 / 30.0);
    EXPECT_EQ(passes, 1);
    // Destroyed before the 6 s: no pass.
    build(view);
    int late = 0;
    view->onPlacementPass.Subscribe([&](const EmptyMessage&) { ++late; });
    // Two seconds are too short for the pass, so the view is destroyed in the middle of its wait.
    test->RunFrames(60, 1.0 / 30.0);
    engine::Destroy(&view->gameObject());
    // More than 13 s, well past the 9 s at which the pass would have come.
    test->RunFrames(400, 1.0 / 30.0);
    EXPECT_EQ(late, 0);
    // Breaking off the wait must not leave a failed task behind that nobody looks at.
    EXPECT_EQ(test->unobservedFailures(), 0);
}

}  // namespace
}  // namespace Fizzmoor::Common

namespace Fizzmoor::Common {
namespace {

// The match's camera input, once on, shows its picture canvas with the costume camera's texture
// over it, and that camera sees exactly the rectangle onto which pose points are mapped: a point at
// any place of the camera frame is drawn at the same place of the picture (it was drawn half a
// picture higher, the pieces at the top).
TEST_F(MatchViewsTest, CostumePiecesAreDrawnWhereTheirBodyPointIsInThePicture) {
    // The input is chosen for the whole app and has to be set before the camera input is
    // instantiated and switched on.
    Lumo::DetectionInputOptions input;
    input.posesFile = Lumo::BundledTwoPlayerRecordingPath();
    Lumo::SetAppDetectionInput(input);
    engine::Prefab cameraInput = PartyMatchArt::CameraInput();
    ARInputConfig* config = nullptr;
    // The object starts inactive, so the search has to include inactive ones or it would find
    // nothing.
    test->LoadScene([&](engine::Scene&) { config = engine::Instantiate(cameraInput).GetComponentInChildren<ARInputConfig>(true); });
    ASSERT_NE(config, nullptr);
    EXPECT_FALSE(config->gameObject().activeSelf()) << "off until the match switches it on";
    config->gameObject().SetActive(true);
    // Runs after switching on, so that the canvas, the camera and the render texture are set up
    // before they are read.
    test->RunFrames(2);
    engine::ui::Canvas* picture = config->videoDisplayCanvas.get();
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->gameObject().activeInHierarchy()) << "the camera picture shows";
    engine::Camera* camera = config->mainCamera.get();
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(camera->targetTexture, nullptr);
    EXPECT_EQ(camera->targetTexture, config->renderTexture) << "the pieces are drawn into the picture, not on the screen";

    const glm::vec2 frame{1280.0f, 720.0f};
    // The mapping gets its height from the picture's own rectangle, so the points are scaled to
    // the picture as it is laid out and not to a fixed size.
    const float worldHeight = config->videoInputRect->rect().height;
    struct Case {
        glm::vec2 pixel;     // in the camera frame, from the top-left
        glm::vec2 fraction;  // of the picture, from the bottom-left
    };
    // Pixels count down from the top and fractions count up from the bottom, so y is turned over:
    // 90 of 720 gives 1 - 0.125 = 0.875, while x is plain, 960 of 1280 being 0.75. Two opposite
    // corners and the centre show shifts. The two uneven points would also show a wrong scale or a
    // mirrored axis.
    for (const Case& c : {Case{{640.0f, 360.0f}, {0.5f, 0.5f}}, Case{{0.0f, 0.0f}, {0.0f, 1.0f}},
                          Case{{1280.0f, 720.0f}, {1.0f, 0.0f}}, Case{{320.0f, 540.0f}, {0.25f, 0.25f}},
                          Case{{960.0f, 90.0f}, {0.75f, 0.875f}}}) {
        SCOPED_TRACE(::testing::Message() << c.pixel.x << "," << c.pixel.y);
        const glm::vec3 world = PointExtension::ConvertPoseNodePointToWorldSpace({c.pixel.x, c.pixel.y}, frame, worldHeight);
        const glm::vec3 screen = camera->WorldToScreenPoint(world);
        // Divided by the camera's size in pixels, so the check does not depend on the resolution
        // of the render texture.
        EXPECT_NEAR(screen.x / static_cast<float>(camera->pixelWidth()), c.fraction.x, 1e-4f);
        EXPECT_NEAR(screen.y / static_cast<float>(camera->pixelHeight()), c.fraction.y, 1e-4f);
    }
}

// With a pose recording as the input there is no camera picture: the costume setup's picture
// shows the recorded players, each in its colour where its body lies, so the pieces sit on them.
TEST_F(MatchViewsTest, WithARecordingTheCostumeSetupPictureShowsThePlayersInTheirColours) {
    // One frame of two players standing, 256 x 144: chest at x 77 and 179, hips at y 81.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("jh-costume-recording-" + std::to_string(getpid()) + ".json");
    {
        // The process id in the file name keeps test runs side by side apart. The stream lives in
        // its own block, so the file is written and closed before the input reads it.
        std::ofstream out(file);
        // Each player has 14 points and four nulls for nodes without a position. Coordinates are
        // pixels of the small frame, counted from the top left, and the checks below use the same
        // ones.
        out << R"({"frameSize": [256, 144], "duration": 1.0, "frames": [{"frameTime": 0.0, "slots": [)"
            << R"({"nodes": [[77,34],[77,48],[66,49],[63,67],[59,84],[88,49],[91,67],[95,84],[70,81],[67,108],[69,134],)"
            << R"([84,81],[87,108],[84,134],null,null,null,null]},)"
            << R"({"nodes": [[179,34],[179,48],[168,49],[165,67],[161,84],[190,49],[193,67],[197,84],[172,81],[169,108],)"
            << R"([172,134],[186,81],[189,108],[187,134],null,null,null,null]}]}]})";
    }
    Lumo::DetectionInputOptions input;
    input.posesFile = file.string();
    Lumo::SetAppDetectionInput(input);
    engine::Prefab cameraInput = PartyMatchArt::CameraInput();
    ARInputConfig* config = nullptr;
    test->LoadScene([&](engine::Scene&) { config = engine::Instantiate(cameraInput).GetComponentInChildren<ARInputConfig>(true); });
    ASSERT_NE(config, nullptr);
    config->gameObject().SetActive(true);
    // The frames give the input time to read the recording and the feed time to draw it. Only then
    // can the file be removed.
    test->RunFrames(6);
    std::filesystem::remove(file);
    // Done ahead of the next assertions, so a failure there does not leave the recording as input
    // for later tests.
    Lumo::SetAppDetectionInput({});
    MockCameraFeed* feed = config->gameObject().GetComponentInChildren<MockCameraFeed>(true);
    ASSERT_NE(feed, nullptr) << "a recording feeds the picture";
    const std::shared_ptr<engine::Texture> shown = feed->announced();
    ASSERT_NE(shown, nullptr);
    // The black texture stands for a picture without players. Getting it here would mean that
    // nobody was tracked, and the colour checks below would have no meaning.
    ASSERT_NE(shown, engine::Texture::Black()) << "the players are tracked";
    engine::ui::RawImage* background = config->videoBackground.get();
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->texture().id, engine::TextureIds::IdOf(shown)) << "the picture shows where the camera's would";
    // Turns recording coordinates into pixels of the picture, whatever its size. If the picture
    // were 512 wide, x 77 would be column 154. The y is not turned over, since both count from the
    // top.
    const auto at = [&](float x, float y) {
        return shown->GetPixel(static_cast<int>(x / 256.0f * static_cast<float>(shown->width())),
                               static_cast<int>(y / 144.0f * static_cast<float>(shown->height())));
    };
    // Each colour part may differ by just under 0.02, about five steps of 255, which allows for
    // rounding in the texture. Alpha is not compared.
    const auto near = [](const engine::Color& a, const engine::Color& b) {
        return std::fabs(a.r - b.r) < 0.02f && std::fabs(a.g - b.g) < 0.02f && std::fabs(a.b - b.b) < 0.02f;
    };
    struct Case {
        const char* where;
        float x, y;
        int player;  // -1: nobody
    };
    // The points lie in the middle of limbs, away from their edges. The left forearm runs from
    // (91, 67) to (95, 84), with its middle near (93, 76). The right shin runs from (67, 108) to
    // (69, 134), with its middle at (68, 121). The last two points lie off both bodies.
    for (const Case& c : {Case{"player one's belly", 77, 65, 0}, Case{"player one's left forearm", 93, 76, 0},
                          Case{"player one's right shin", 68, 121, 0}, Case{"player two's belly", 179, 65, 1},
                          Case{"player two's head", 179, 34, 1}, Case{"between them", 128, 65, -1}, Case{"the top left", 4, 4, -1}}) {
        SCOPED_TRACE(c.where);
        // Where nobody stands the picture has to be plain black. The player numbers follow the
        // order of the slots in the recording.
        const engine::Color expected = c.player < 0 ? engine::Color(0.0f, 0.0f, 0.0f, 1.0f) : RecordedPlayersPicture::PlayerColor(c.player);
        EXPECT_TRUE(near(at(c.x, c.y), expected));
    }
}

}  // namespace
}  // namespace Fizzmoor::Common

namespace Fizzmoor::Common {
namespace {

// The landing's music pauses when the winner screen comes and plays on when the summary is gone.
TEST_F(MatchViewsTest, TheWinnerScreenPausesTheLandingMusicUntilItIsDestroyed) {
    engine::Prefab summaryTemplate = SummaryTemplate();
    MetaGameSummaryView* summary = nullptr;
    engine::AudioSource* music = nullptr;
    test->LoadScene([&](engine::Scene& scene) {
        engine::GameObject& bgm = scene.CreateGameObject("BGMManager");
        music = &bgm.AddComponent<engine::AudioSource>();
        // Four seconds of one channel at 48000 samples a second. With the loop below the clip
        // cannot run out, so a source that stops playing was paused by something.
        music->SetClip(engine::AudioClip::Create("Music", std::vector<float>(48000 * 4, 0.1f), 1, 48000));
        music->SetLoop(true);
        // The source is given to the manager only. The summary gets no reference to it from the
        // test.
        bgm.AddComponent<BGMManager>().audioSource = music;
        summary = engine::Instantiate(summaryTemplate).GetComponent<MetaGameSummaryView>();
    });
    test->RunFrames(1);
    music->Play();
    ASSERT_TRUE(music->isPlaying());
    // A frame with the summary in place but no winner yet, to show that the pause belongs to the
    // winner screen and not to the summary as such.
    test->RunFrames(1);
    EXPECT_TRUE(music->isPlaying()) << "the round summary leaves it on";
    summary->TransitionToWinnerView(MetaGameSummaryView::WinnerType::Tie);
    EXPECT_FALSE(music->isPlaying());
    // The test does not start the music again itself, so its playing afterwards comes from the
    // summary going away.
    engine::Destroy(&summary->gameObject());
    test->RunFrames(1);
    EXPECT_TRUE(music->isPlaying());
}

}  // namespace
}  // namespace Fizzmoor::Common

namespace Fizzmoor::Common {
namespace {

// The match's drawn box pick: nothing but its frame after Init, the shuffling boxes while they
// shuffle, then only the breakable boxes (both layers used to show at once, and the breakable boxes
// could be broken before the shuffle).
TEST_F(MatchViewsTest, TheDrawnBoxPickShowsTheShuffleThenOnlyTheBreakableBoxes) {
    // Uses the box pick the app really draws in place of the rig's plain template, so its own
    // layers and animation are tested.
    engine::Prefab boxesTemplate = PartyMatchArt::BoxPick();
    GameBoxesBehaviour* boxes = nullptr;
    test->LoadScene([&](engine::Scene&) { boxes = engine::Instantiate(boxesTemplate).GetComponent<GameBoxesBehaviour>(); });
    test->RunFrames(1);
    // The layers are looked up before Init, as everything below reads them.
    ASSERT_NE(boxes->boxesForAnimation.get(), nullptr);
    ASSERT_NE(boxes->boxesForBreakParent.get(), nullptr);
    boxes->Init();
    EXPECT_FALSE(boxes->boxesForAnimation->activeSelf());
    EXPECT_FALSE(boxes->boxesForBreakParent->activeSelf());
    boxes->StartShuffling();
    test->RunFrames(1);
    EXPECT_TRUE(boxes->boxesForAnimation->activeSelf());
    EXPECT_FALSE(boxes->boxesForBreakParent->activeSelf());
    // Nobody ends the shuffle by hand here: it has up to 300 frames, 10 s, to finish by itself.
    ASSERT_TRUE(test->RunUntil([&] { return boxes->boxesForBreakParent->activeSelf(); }, 300, 1.0 / 30.0))
        << "the shuffle ends";
    // Checked right after the frame in which the breakable boxes appeared, so even one frame with
    // both layers showing would fail.
    EXPECT_FALSE(boxes->boxesForAnimation->activeSelf());
}

}  // namespace
}  // namespace Fizzmoor::Common
