// The bench's handlers and their panel lines, on the manual clock: the start line, the handlers
// that answer at once, the purge behind its question, the folder listing, the upload-state lines,
// failures of the backend handlers, the picked-file upload and the frame step.
#include "tools/bench/tests/BenchFixture.h"

#include "bodytracking/pose/PoseDetectionConfig.h"
#include "engine/render/Clipboard.h"
#include "engine/render/QualitySettings.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "foundation/appstate/RemoteConfigManager.h"
#include "foundation/storage/PlayerPrefsStore.h"

#include <regex>

namespace Fizzmoor::Common::testing {
namespace {

using Location = SessionFileManager::Location;

// Adds nothing of its own to BenchFixture. Open, Panel, Appended and UntilPanelHas, as well as
// test, preferences, attribution, picker and dir, come from the base.
class ParseDevSceneControllerTest : public BenchFixture {};

TEST_F(ParseDevSceneControllerTest, StartsWithTheUserLineAndTakesAHandedSessionId) {
    ParseDevSceneController& controller = Open();
    EXPECT_EQ(Panel(), "Not logged in.\n");
    EXPECT_FALSE(controller.lastSessionId);
    // Ends the first run so that Open can start a second bench in the same test. The reference
    // taken above belongs to that first run and is not used again.
    test.reset();

    // The id is a static member, so it can be set while no controller exists. The next one opened
    // picks it up, adds a second line for it and keeps it in lastSessionId.
    ParseDevSceneController::inputSessionId = "abcDEF1234";
    ParseDevSceneController& handed = Open();
    EXPECT_EQ(Panel(), "Not logged in.\nSet sessionId = abcDEF1234.\n");
    EXPECT_EQ(handed.lastSessionId, "abcDEF1234");
}

TEST_F(ParseDevSceneControllerTest, HandlersThatAnswerAtOnceAppendTheirLines) {
    ParseDevSceneController& controller = Open();
    // Starting at 1 lets the rows below reach both ends of the range in few presses.
    engine::QualitySettings::SetQualityLevel(1);
    // The index is fixed before the name is read, so the expected text of the config row and the
    // later switch both start from the same model.
    controller.poseDetectionConfig->poseModelIndex = 0;
    const std::string firstModel = controller.poseDetectionConfig->CurrentPoseModelName();
    struct Case {
        const char* name;
        void (ParseDevSceneController::*handler)();
        std::string expected;
    };
    // The rows share one controller and run in order, and each quality row starts from the level
    // the row before it left: 1 to 2, 2 to 2, 2 to 1, 1 to 0, 0 to 0. Moving or adding a quality
    // row changes what the later ones must expect. The last row expects no panel text at all; its
    // press is looked up in the log at the end of the test.
    const Case cases[] = {
        {"quality", &ParseDevSceneController::GetQualityLevel, "Current quality level is 1\n"},
        {"quality up", &ParseDevSceneController::IncreaseQualityLevel, "Increased quality level from 1 to 2\n"},
        {"quality up at the top", &ParseDevSceneController::IncreaseQualityLevel, "Increased quality level from 2 to 2\n"},
        {"quality down", &ParseDevSceneController::DecreaseQualityLevel, "Decreased quality level from 2 to 1\n"},
        {"quality down", &ParseDevSceneController::DecreaseQualityLevel, "Decreased quality level from 1 to 0\n"},
        {"quality down at the bottom", &ParseDevSceneController::DecreaseQualityLevel, "Decreased quality level from 0 to 0\n"},
        {"pose config", &ParseDevSceneController::GetCurrentPoseDetectionConfig,
         "currentModel: " + firstModel + "\ncurrentProcessorType: " + controller.poseDetectionConfig->CurrentProcessorName() + "\n"},
        {"no video", &ParseDevSceneController::ExportLastRecordedVideoButtonPressed, "No video to export.\n"},
        {"no thumbnail", &ParseDevSceneController::ExportLastRecordedVideoThumbnailButtonPressed, "No video thumbnail to export.\n"},
        {"no recording", &ParseDevSceneController::GetSessionVideoButtonPressed, "Please make a recording first.\n"},
        {"session thumbnail", &ParseDevSceneController::GetSessionVideoThumbnailButtonPressed, ""},
    };
    // Appended returns only what the press added, so a row's expectation need not contain the
    // lines of earlier rows.
    for (const Case& c : cases) {
        EXPECT_EQ(Appended([&] { (controller.*c.handler)(); }), c.expected) << c.name;
    }
    // The rows leave the level at 0. It is set through a static call and not held by the
    // controller, so it is raised again here.
    engine::QualitySettings::SetQualityLevel(2);

    // The model name is read again after the switch, and the expected line is built from both
    // names. The inequality check keeps a switch that stays on the same model from passing.
    const std::string switched = Appended([&] { controller.SwitchPoseDetectionModel(); });
    const std::string next = controller.poseDetectionConfig->CurrentPoseModelName();
    EXPECT_NE(next, firstModel);
    EXPECT_EQ(switched, "Change pose detection model\nfrom: " + firstModel + "\nto: " + next + "\n");
    EXPECT_TRUE(test->log().Contains("Handle Get Session Video Thumbnail Button Pressed"));
}

TEST_F(ParseDevSceneControllerTest, PreferencesSeedAttributionSpaceAndRemoteConfiguration) {
    ParseDevSceneController& controller = Open();
    preferences->SetString("someKey", "someValue");
    EXPECT_EQ(Appended([&] { controller.ClearPlayerPrefsButtonPressed(); }), "Player prefs are all cleared.\n");
    EXPECT_FALSE(preferences->HasKey("someKey"));

    // A known seed is stored first so that a change can be told from no change.
    PlayerPrefsStore::SetUserSeed(0.25f);
    const std::string seedLine = Appended([&] { controller.NewUserSeed(); });
    const float seed = PlayerPrefsStore::userSeed();
    EXPECT_NE(seed, 0.25f) << "a fresh seed is drawn";
    // The accepted range leaves out 0 and includes 1.
    EXPECT_GT(seed, 0.0f);
    EXPECT_LE(seed, 1.0f);
    // The seed is formatted as a float, which gives its shortest exact form. Widened to double
    // first, a seed of 0.1 would read 0.10000000149011612 and the lines would differ.
    EXPECT_EQ(seedLine, fmt::format("New userSeed = {0}.\n", seed));

    const std::string sent = Appended([&] { controller.SendAttributionConversionEvents(); });
    // This one is an assertion that stops the test, because front() on an empty list is undefined.
    ASSERT_EQ(attribution->events().size(), 1u);
    const std::string event = attribution->events().front();
    // Any of the four names may be sent, so the test accepts each of them and then compares the
    // panel line with the one that really went out.
    EXPECT_TRUE(event == "FIRST_ACTIVITY" || event == "EXPORT_VIDEO" || event == "HIGH_1WK_ENGAGEMENT" || event == "HIGH_2WK_ENGAGEMENT")
        << event;
    EXPECT_EQ(sent, "Sent randon Attribution event " + event + ".\n");

    // The free space depends on the machine, so only the form of the line is checked. The
    // expression has to match the whole text, including the final newline.
    EXPECT_TRUE(std::regex_match(Appended([&] { controller.CheckAvailableSpace(); }), std::regex("Available size: [0-9]+MB\n")));

    RemoteConfigManager& remote = RemoteConfigManager::instance();
    // The held configuration is turned into text before the press, so the expected line does not
    // depend on what the handler prints.
    const std::string held = RemoteConfigManager::ToJsonValue(remote.remoteConfig.Value()).dump();
    EXPECT_EQ(Appended([&] { controller.FetchRemoteConfig(); }), "Remote config = " + held + ".\n");
    // Later values are not shown: the press's subscription ended after the first.
    RemoteConfig changed = remote.remoteConfig.Value();
    remote.remoteConfig.SetValue(changed);
    test->RunFrames(2);
    // The first and the last place of the text are the same only if it stands in the panel once;
    // the press above has already put it there.
    EXPECT_EQ(Panel().find("Remote config = "), Panel().rfind("Remote config = "));
}

TEST_F(ParseDevSceneControllerTest, PurgeAsksFirstAndReportsEachFolder) {
    ParseDevSceneController& controller = Open();
    const fs::path upload = SessionFileManager::GetLocalRootPath(Location::Upload);
    const fs::path cache = SessionFileManager::GetLocalRootPath(Location::Cache);
    const fs::path temp = SessionFileManager::GetLocalRootPath(Location::Temp);
    // Each folder gets a different number of files, 3 in upload, 1 in cache and 2 in temp, so
    // counts given for the wrong folder would show in the report.
    for (const char* name : {"a_720p.mp4", "a_720p.jpg", "b_720p.mp4"}) WriteFile(upload / name);
    WriteFile(cache / "c_720p.mp4");
    for (const char* name : {"d_720p.mp4", "d_720p.jpg"}) WriteFile(temp / name);
    ASSERT_TRUE(controller.purgeConfirmation);
    EXPECT_FALSE(controller.purgeConfirmation->activeSelf());

    EXPECT_EQ(Appended([&] { controller.RequestPurgeConfirmation(); }), "") << "the button only asks";
    EXPECT_TRUE(controller.purgeConfirmation->activeSelf());
    controller.CancelPurge();
    EXPECT_FALSE(controller.purgeConfirmation->activeSelf());
    EXPECT_EQ(SessionFileManager::ListFiles(Location::Upload).size(), 3u) << "cancelling deletes nothing";

    controller.RequestPurgeConfirmation();
    // The report names temp first, then cache, then upload, which it calls the persistent
    // directory: 2, 1 and 3.
    EXPECT_EQ(Appended([&] { controller.ConfirmPurge(); }),
              "Deleted 2 files from temp, 1 files from cache and 3 files from persistent directory.\n");
    EXPECT_FALSE(controller.purgeConfirmation->activeSelf());
    for (Location location : {Location::Upload, Location::Cache, Location::Temp}) {
        EXPECT_TRUE(SessionFileManager::ListFiles(location).empty());
    }
    // A second purge finds empty folders. It still goes through the question and still reports,
    // with three zeros.
    controller.RequestPurgeConfirmation();
    EXPECT_EQ(Appended([&] { controller.ConfirmPurge(); }),
              "Deleted 0 files from temp, 0 files from cache and 0 files from persistent directory.\n");
}

TEST_F(ParseDevSceneControllerTest, ListsTheThreeFoldersInTheirOrder) {
    ParseDevSceneController& controller = Open();
    const fs::path upload = SessionFileManager::GetLocalRootPath(Location::Upload);
    const fs::path temp = SessionFileManager::GetLocalRootPath(Location::Temp);
    // The cache folder exists but stays empty, so the listing must show its heading with no path
    // below it.
    fs::create_directories(SessionFileManager::GetLocalRootPath(Location::Cache));
    WriteFile(upload / "u_720p.mp4");
    WriteFile(temp / "t_720p.jpg");
    // The upload path is followed by a blank line before the next heading, while the empty cache
    // section runs straight into the temp heading. The last path ends in a single newline.
    EXPECT_EQ(Appended([&] { controller.ListLocalDirectoryFilesButtonPressed(); }),
              "Upload Directory: \n" + (upload / "u_720p.mp4").string() + "\n\nCache Directory: \nTemp Directory: \n" +
                  (temp / "t_720p.jpg").string() + "\n");
}

TEST_F(ParseDevSceneControllerTest, UploadScanReportsEachTaskState) {
    ParseDevSceneController& controller = Open();
    WriteFile(SessionFileManager::GetLocalRootPath(Location::Upload) / "scan0123ab_720p.mp4", std::string(2048, 'v'));
    // The test waits for the state line over several polls, because the press need not have
    // produced it by the time it returns.
    controller.TriggerUploadManagerButtonPressed();
    EXPECT_TRUE(UntilPanelHas("UploadManager: scan0123ab_720p.mp4 -> Pending\n")) << Panel();

    // A bench that was left no longer listens.
    std::shared_ptr<ParseDevSceneController::PanelText> panel = controller.messagePanelText;
    // The shared pointer taken above keeps the panel text readable once the controller is gone. A
    // frame is run so that the destruction takes effect before the text is noted for comparison.
    engine::Destroy(&controller.gameObject());
    test->RunFrames(1);
    const std::string left = panel->Value();
    WriteFile(SessionFileManager::GetLocalRootPath(Location::Upload) / "late012345_720p.mp4", std::string(2048, 'v'));
    // The scan is started on the file manager itself, since no controller is left to press a
    // button on. After it completes, three more frames give a late line the chance to appear.
    engine::Task<void> scan = SessionFileManager::instance().ScanUploadDirectoryAndUpload();
    ASSERT_TRUE(Until([&] { return scan.IsCompleted(); }));
    test->RunFrames(3);
    EXPECT_EQ(panel->Value(), left);
}

TEST_F(ParseDevSceneControllerTest, BackendFailuresBecomePanelLines) {
    ParseDevSceneController& controller = Open();
    controller.LoginAnonymouslyButtonPressed();
    // Only the fixed start of the line is compared here and in the two checks further down; the
    // error text after it is left open.
    EXPECT_TRUE(UntilPanelHas("Failed to Log In: ")) << Panel();
    EXPECT_TRUE(test->log().Contains("ParseDevSceneController: log-in failed"));

    // Noted after the failed log-in, so its line is already included and any text from the log-out
    // would make a difference.
    std::string before = Panel();
    engine::Task<void> logout = controller.Logout();
    ASSERT_TRUE(Until([&] { return logout.IsCompleted(); }));
    logout.Result();
    EXPECT_EQ(Panel(), before) << "log-out with nobody logged in appends nothing";

    controller.CreateSessionButtonDidPressed();
    EXPECT_TRUE(UntilPanelHas("Fail to create session.\nerror: ")) << Panel();
    controller.GetPersonalBestButtonDidPressed();
    EXPECT_TRUE(UntilPanelHas("Fail to get best score.\nerror: ")) << Panel();
    // Looks through the whole panel, so it covers the log-in, session and best-score presses
    // together.
    EXPECT_EQ(Panel().find("Success"), std::string::npos);
}

TEST_F(ParseDevSceneControllerTest, PickedFileUploadsAndPickerStatesAreHonoured) {
    ParseDevSceneController& controller = Open();
    picker->busy = true;
    controller.UploadFileButtonPressed();
    // The counter still at 0 shows that the press never reached the picker.
    EXPECT_EQ(picker->opened, 0) << "a busy picker is left alone";

    picker->busy = false;
    // An empty answer plays the user closing the picker without a choice. The permission result is
    // logged in that case too.
    picker->answer.reset();
    const std::string before = Panel();
    controller.UploadFileButtonPressed();
    EXPECT_EQ(picker->title, "Select an image or video");
    EXPECT_TRUE(test->log().Contains("Pick file cancelled."));
    EXPECT_TRUE(test->log().Contains("Permission result: Granted"));
    // The frames give an upload started by mistake time to write to the panel before it is
    // compared.
    test->RunFrames(5);
    EXPECT_EQ(Panel(), before);

    const fs::path file = dir / "picked.jpg";
    WriteFile(file);
    picker->answer = file.string();
    controller.UploadFileButtonPressed();
    EXPECT_TRUE(test->log().Contains("Picked file: " + file.string() + "."));
    // Both lines are searched for as one piece of text, so nothing may come between the upload
    // line and its failure.
    EXPECT_TRUE(UntilPanelHas("Uploading file: " + file.string() + "\nFailed to Upload file: ")) << Panel();
    // A failed upload must leave no link behind, or the next frame step would put it on the
    // clipboard.
    EXPECT_FALSE(controller.stringToCopyToClipboard);
}

TEST_F(ParseDevSceneControllerTest, FrameStepShowsThePanelCopiesTheLinkAndFollowsTheRecordingFlag) {
    ParseDevSceneController& controller = Open();
    // These stop the test when an outlet is empty, since the lines below use the objects directly.
    ASSERT_TRUE(controller.messagePanel);
    ASSERT_TRUE(controller.toggleRecordingButtonText);
    ASSERT_TRUE(controller.cameraPreview);
    // Puts some text in the panel first, so that the comparison after the frame is not between two
    // empty strings.
    controller.GetQualityLevel();
    test->RunFrames(1);
    EXPECT_EQ(controller.messagePanel->text(), Panel());
    EXPECT_EQ(controller.toggleRecordingButtonText->text(), "Start Recording");
    EXPECT_FALSE(controller.cameraPreview->activeSelf());
    EXPECT_FALSE(controller.videoPlayer->activeSelf());

    // The link and the flag are set by hand, without an upload or a recording, so this checks the
    // frame step alone. The link must be cleared once it is copied, which keeps later frames from
    // copying it again.
    controller.stringToCopyToClipboard = "https://files.example/a.png";
    controller.isRecording = true;
    test->RunFrames(1);
    EXPECT_EQ(engine::Clipboard::Text(), "https://files.example/a.png");
    EXPECT_FALSE(controller.stringToCopyToClipboard);
    EXPECT_EQ(controller.toggleRecordingButtonText->text(), "Stop Recording");
    EXPECT_TRUE(controller.cameraPreview->activeSelf());
    controller.isRecording = false;
    test->RunFrames(1);
    EXPECT_FALSE(controller.cameraPreview->activeSelf());

    // A long log scrolls so that its newest line is in view.
    for (int i = 0; i < 150; ++i) controller.GetQualityLevel();
    test->RunFrames(1);
    // The scroll area sits on the parent of the panel's text object, so changing that nesting
    // breaks this lookup.
    auto* scroll = controller.messagePanel->transform().parent()->gameObject().GetComponent<engine::ui::ScrollRect>();
    ASSERT_NE(scroll, nullptr);
    // The content has to be taller than the visible part, otherwise the position check below would
    // prove nothing.
    EXPECT_GT(scroll->content()->rect().height, scroll->viewport()->rect().height);
    // Position 0 is the bottom end of the content, where the newest line stands.
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.0f, 1e-3);
}

TEST_F(ParseDevSceneControllerTest, ThrowAndOutlets) {
    ParseDevSceneController& controller = Open();
    const std::string before = Panel();
    // The inner block checks the message and throws the error on, because the outer check looks
    // only at the type.
    EXPECT_THROW(
        {
            try {
                controller.ThrowExceptionButtonPressed();
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), "Test Exception");
                throw;
            }
        },
        std::runtime_error);
    // The added text is cut out by length, since the handler leaves by an exception after writing
    // its line.
    EXPECT_EQ(Panel().substr(before.size()), "Thrown Test Exception.\n");

    ParseDevSceneController* viewed = nullptr;
    ParseDevSceneController* surveyed = nullptr;
    // Both events are subscribed before either press, so the first press also shows that it does
    // not raise the survey event.
    controller.onViewSessionPressed.Subscribe([&](ParseDevSceneController* c) { viewed = c; });
    controller.onTriggerHxcSurvey.Subscribe([&](ParseDevSceneController* c) { surveyed = c; });
    controller.ViewSessionPressed();
    EXPECT_EQ(viewed, &controller);
    EXPECT_EQ(surveyed, nullptr);
    controller.TriggerHxcSurvey();
    EXPECT_EQ(surveyed, &controller);
}

}  // namespace
}  // namespace Fizzmoor::Common::testing
