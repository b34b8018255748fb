#include "foundation/localisation/IFontBundleLoader.h"
#include "foundation/localisation/LocalizationFontBundle.h"
#include "foundation/localisation/LocalizationManager.h"
#include "foundation/localisation/TextFontAsset.h"
#include "backend/gateway/ParseGraphQLManager.h"
#include "foundation/storage/UserInfo.h"
#include "landing/loading/AddressableSceneLoader.h"
#include "foundation/appstate/AppStateManager.h"
#include "foundation/config/GlobalConfig.h"
#include "landing/loading/LoadingBar.h"
#include "engine/core/SceneManager.h"
#include "landing/loading/LoadingScenes.h"
#include "landing/loading/LoadingStepExtensions.h"
#include "landing/loading/PartyLoadingViewManager.h"
#include "landing/loading/tests/FakeSceneContentSystem.h"
#include "engine/render/Clipboard.h"
#include "foundation/localisation/LocalizationExtensions.h"
#include "platform/device/DeviceInfo.h"
#include "platform/graphql/BackendUnreachableError.h"
#include "landing/testing/LandingServicesFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <set>

namespace Fizzmoor::Common {
namespace {

// Every language's fonts at once.
class ImmediateFontBundleLoader final : public IFontBundleLoader {
public:
    engine::Task<std::shared_ptr<const LocalizationFontBundle>> LoadFontBundle(const std::string& key) override {
        auto bundle = std::make_shared<LocalizationFontBundle>();
        // Takes what follows the first hyphen as the language code: "fonts-pt-BR" gives "pt-BR".
        // Without a hyphen, npos + 1 wraps to 0 and the whole key is used.
        std::string code = key.substr(key.find('-') + 1);
        bundle->locale = engine::Locale::CreateLocale(code);
        bundle->fallbackFontAssetUI = std::make_shared<TextFontAsset>(code, "/usr/share/fonts/" + code + ".ttf");
        bundle->fallbackFontAssetWorldSpace = bundle->fallbackFontAssetUI;
        co_return bundle;
    }
};

// A game backend whose logins fail while `failures` is above 0 (as unreachable when `unreachable`).
class ScriptedLogin final : public IGameBackendLoginService {
public:
    // Each failed login uses up one, so 1 means that the first attempt fails and the retry
    // succeeds.
    int failures = 0;
    bool unreachable = false;
    int logins = 0;
    std::string title = "test-app";
    bool configured = true;
    bool isConfigured() const override { return configured; }
    std::string titleId() const override { return title; }
    // All three ways to log in share one script, so the tests don't depend on which platform's
    // login the app picks.
    engine::Task<GameServiceLoginResult> LoginWithCustomId(std::string, bool, std::string) override { return Login(); }
    engine::Task<GameServiceLoginResult> LoginWithAndroidDeviceId(std::string, bool, std::string) override {
        return Login();
    }
    engine::Task<GameServiceLoginResult> LoginWithIOSDeviceId(std::string, bool, std::string) override { return Login(); }

private:
    engine::Task<GameServiceLoginResult> Login() {
        // Attempts are counted, not successes. The flag in the result is thus true only when the
        // very first attempt succeeds; after one failure the next login returns false.
        ++logins;
        if (failures > 0) {
            --failures;
            if (unreachable) throw platform::graphql::BackendUnreachableError("Couldn't connect to server");
            throw std::runtime_error("connection refused");
        }
        co_return GameServiceLoginResult{"player-1", logins == 1};
    }
};

class PartyLoadingFlowTest : public LandingServicesFixture {
protected:
    void SetUp() override {
        LandingServicesFixture::SetUp();
        UseAppStrings("en");
        content = std::make_shared<FakeSceneContentSystem>();
        ISceneContentSystem::SetCurrent(content);
        login = std::make_shared<ScriptedLogin>();
        IGameBackendLoginService::SetCurrent(login);
        // The scene loader's state is static and outlives a test, so it is cleared both before and
        // after each one.
        AddressableSceneLoader::ResetLoadSceneState();
        LoadingScenes::Register();
        // The landing registers its own scene in the app; here an empty one stands in.
        if (!engine::SceneManager::IsRegistered(LoadingScenes::kPartyLanding)) {
            engine::SceneManager::RegisterScene(LoadingScenes::kPartyLanding, [](engine::Scene&) {});
        }
    }
    void TearDown() override {
        // The engine is destroyed while the fakes are still installed, so its objects can use them
        // during their own teardown.
        test.reset();
        AddressableSceneLoader::ResetLoadSceneState();
        IGameBackendLoginService::SetCurrent(nullptr);
        ISceneContentSystem::SetCurrent(nullptr);
        LandingServicesFixture::TearDown();
    }

    // The app's first scene (the localisation manager, kept across loads), then the loading scene.
    void StartLoadingScene() {
        auto loader = std::make_shared<ImmediateFontBundleLoader>();
        test->LoadScene([loader](engine::Scene& scene) {
            engine::GameObject& object = scene.CreateGameObject("LocalizationManager");
            engine::DontDestroyOnLoad(&object);
            // Kept inactive until the localisations are assigned, so the manager doesn't wake
            // without them.
            object.SetActive(false);
            object.AddComponent<LocalizationManager>().availableLocalizations = LocalizationManager::DefaultLocalizations(loader);
            object.SetActive(true);
        });
        test->scenes().LoadSceneAsync(LoadingScenes::kLoadingScene);
        // The assignment inside the condition is deliberate: every poll looks for the manager
        // again, and the wait ends only once it has created its view. Both raw pointers are
        // borrowed from the scene and don't keep it alive.
        ASSERT_TRUE(test->RunUntil([this] { return (manager = FindManager()) && manager->loadingView; }, 120));
        view = manager->loadingView.get();
    }

    PartyLoadingViewManager* FindManager() { return engine::FindObjectOfType<PartyLoadingViewManager>(); }

    std::string BarText() const { return view->loadingBar->barText->text(); }
    std::string StageText() const { return view->loadingBar->descriptionText->text(); }

    std::shared_ptr<FakeSceneContentSystem> content;
    std::shared_ptr<ScriptedLogin> login;
    PartyLoadingViewManager* manager = nullptr;
    PartyLoadingView* view = nullptr;
};

TEST(LoadingBarTextTest, StagesAndPercentagesAtTheirBoundaries) {
    struct Case {
        float progress;
        LoadingStep step;
        const char* text;
    };
    const float sixth = 1.0f / 6.0f;
    // Each stage covers a sixth of the bar. The float just below 1/6 is still in the first stage
    // though it shows as 17%, 0.375 * 6 = 2.25 falls in the third, and 5/6 opens the last. Values
    // outside 0 to 1 are clamped. Halves round to the even number: 12.5 becomes 12 and 37.5
    // becomes 38.
    for (const Case& c : {Case{-0.5f, LoadingStep::CleaningUp, "Loading...0%"},
                          Case{std::nextafter(sixth, 0.0f), LoadingStep::CleaningUp, "Loading...17%"},
                          Case{0.125f, LoadingStep::CleaningUp, "Loading...12%"},
                          Case{0.375f, LoadingStep::AwaitingRsvp, "Loading...38%"},
                          Case{5.0f / 6.0f, LoadingStep::StartingTheParty, "Loading...83%"},
                          Case{1.0f, LoadingStep::StartingTheParty, "Loading...100%"},
                          Case{1.7f, LoadingStep::StartingTheParty, "Loading...100%"}}) {
        EXPECT_EQ(LoadingStepExtensions::StepAt(c.progress), c.step) << c.progress;
        EXPECT_EQ(LoadingBar::BarText("Loading", c.progress), c.text) << c.progress;
    }
    EXPECT_EQ(LoadingStepExtensions::Description(LoadingStep::FindingCaterers), "view_loading_stage_4");
    // A step outside the enum falls back to the first stage's text; the Halloween variant falls
    // back to the same plain key, without its suffix.
    EXPECT_EQ(LoadingStepExtensions::Description(static_cast<LoadingStep>(9)), "view_loading_stage_1");
    EXPECT_EQ(LoadingStepExtensions::DescriptionHalloween2022(LoadingStep::StartingTheParty),
              "view_loading_stage_6_halloween_2022");
    EXPECT_EQ(LoadingStepExtensions::DescriptionHalloween2022(static_cast<LoadingStep>(-1)), "view_loading_stage_1");
}

TEST_F(PartyLoadingFlowTest, CachedContentRunsTheBarThroughEveryStageInThreeSecondsThenPlayOpensTheLanding) {
    content->sizes[LoadingScenes::kPartyLanding] = 0;
    StartLoadingScene();
    std::vector<std::string> stages;
    std::map<std::string, int> percentAt;
    double started = engine::Time::time();
    // Steps of 0.05 s make about 60 frames for the three seconds, ten for each stage, so no stage
    // can slip by unseen. The limit of 10 s of engine time ends the loop if Play never appears.
    while (!view->playButton->activeSelf() && engine::Time::time() - started < 10.0) {
        test->RunFrames(1, 0.05);
        // Stops as soon as the bar is hidden, so that no label text from a finished bar is
        // collected.
        if (!view->loadingBar->gameObject().activeSelf()) break;
        // Only changes are recorded, so the list also shows order: a stage visited twice would
        // appear twice.
        if (stages.empty() || stages.back() != StageText()) stages.push_back(StageText());
    }
    EXPECT_EQ(stages, (std::vector<std::string>{"Tidying up", "Inviting the guests", "Waiting for replies",
                                                "Ordering the snacks", "Hanging the decorations", "Starting the party"}));
    // The tolerance of 0.2 s is four frames, room for the part of the bar that ran before the
    // clock was read.
    EXPECT_NEAR(engine::Time::time() - started, 3.0, 0.2);
    EXPECT_TRUE(view->playButton->activeSelf());
    EXPECT_EQ(content->loads, std::vector<std::string>{LoadingScenes::kPartyLanding}) << "preloaded at the start";
    EXPECT_EQ(login->logins, 1);
    ASSERT_TRUE(saveFile->KeyExists(PartyLoadingView::kLocalUserKey));
}

TEST_F(PartyLoadingFlowTest, HowToPlayOpensTheInstructionsOnceWhoseCloseAndPlayButtonsWork) {
    content->sizes[LoadingScenes::kPartyLanding] = 0;
    // Has to be set before the start, because the preload is requested early and the fake reads
    // the switch at that moment. Without it the landing scene would never finish loading.
    content->loadRegisteredScenes = true;
    StartLoadingScene();
    ASSERT_TRUE(test->RunUntil([this] { return view->playButton->activeSelf(); }, 200));

    view->TapWatchVideo();
    view->TapWatchVideo();  // a second tap while it is open opens nothing more
    test->RunFrames(20, 0.05);
    GameInstructionsView* instructions = manager->instructionsView.get();
    ASSERT_NE(instructions, nullptr);
    EXPECT_EQ(engine::FindObjectsOfType<GameInstructionsView>().size(), 1u);
    EXPECT_EQ(manager->TopView(), instructions);
    EXPECT_EQ(instructions->descriptionLabel->text(),
              LocalizationExtensions::GetTableString("view_loading_how_to_play_note", LocalizationTableName::Main, {}));
    const auto names = EventNames();
    // Two taps, one event: the second tap must not be reported either.
    EXPECT_EQ(std::count(names.begin(), names.end(), "tapped_party_question_mark"), 1);

    // Enter belongs to the instructions now: it does not press the loading screen's Play.
    instructions->OnClosePressed();
    test->RunFrames(20, 0.05);
    EXPECT_FALSE(manager->instructionsView) << "closed and destroyed";
    EXPECT_EQ(manager->TopView(), view);

    // Opening again after a close shows that the guard against double taps is lifted once the view
    // is gone.
    view->TapWatchVideo();
    test->RunFrames(20, 0.05);
    ASSERT_TRUE(manager->instructionsView);
    manager->instructionsView->OnPlayPressed();
    test->RunFrames(20, 0.05);
    ASSERT_NE(test->scenes().GetActiveScene(), nullptr);
    EXPECT_EQ(test->scenes().GetActiveScene()->name(), LoadingScenes::kPartyLanding) << "Play went on to the landing";
}

TEST_F(PartyLoadingFlowTest, TappingTheCommitAndDeviceLabelsCopiesThem) {
    content->sizes[LoadingScenes::kPartyLanding] = 0;
    StartLoadingScene();
    view->commitLabel->SetText("3f9c2a1");
    view->CopyCommitHash();
    EXPECT_EQ(engine::Clipboard::Text(), "3f9c2a1");
    view->CopyDeviceId();
    EXPECT_EQ(engine::Clipboard::Text(), platform::DeviceInfo::deviceUniqueIdentifier());
    // Without this check two empty strings would satisfy the comparison above.
    EXPECT_FALSE(engine::Clipboard::Text().empty());
    view->commitLabel->SetText("");
    view->CopyCommitHash();  // nothing to copy: the clipboard keeps what it had
    EXPECT_EQ(engine::Clipboard::Text(), platform::DeviceInfo::deviceUniqueIdentifier());
}

TEST_F(PartyLoadingFlowTest, ALoginFailureOpensOneDialogWhoseRetryRunsTheLoginAgain) {
    login->failures = 1;
    content->sizes[LoadingScenes::kPartyLanding] = 0;
    StartLoadingScene();
    ASSERT_TRUE(test->RunUntil([this] { return bool(manager->loadingErrorAlert); }, 60));
    EXPECT_EQ(view->failedStep(), PartyLoadingView::FailedStep::Login);
    EXPECT_EQ(manager->loadingErrorAlert->leftButtonText->text(), "Try Again");
    EXPECT_EQ(manager->loadingErrorAlert->titleText->text(), "Loading failed");
    // Published while the dialog is up, to show that a further error does not open another one.
    view->onLoadingError.Publish("a second error");
    test->RunFrames(5);
    int dialogs = 0;
    // The dialogs are counted by type, because the stack also holds other views such as the
    // loading view.
    for (const auto& entry : manager->viewStack) dialogs += dynamic_cast<AlertDialogView*>(entry.get()) ? 1 : 0;
    EXPECT_EQ(dialogs, 1) << "never a stack of dialogs";
    EXPECT_TRUE(content->loads.empty()) << "nothing loads before the login";

    test->PressKey(engine::KeyCode::Return);  // OK answers the dialog
    ASSERT_TRUE(test->RunUntil([this] { return view->playButton->activeSelf(); }, 400));
    // One failed attempt and one successful retry.
    EXPECT_EQ(login->logins, 2);
    EXPECT_FALSE(manager->loadingErrorAlert);
}

TEST_F(PartyLoadingFlowTest, TheDialogSaysWhyTheLoginFailedAndAFailedRetryGoesOnOfflineToPlay) {
    struct Case {
        const char* name;
        bool unreachable;
        bool titleMissing;
        const char* reasonKey;
        int logins;
    };
    // With no title the login service is never called, so 0 logins are expected even after the
    // retry. The other two cases make the first attempt and one retry, 2 in all. An error of no
    // special kind gets the general text.
    for (const Case& c : {Case{"unreachable", true, false, "alert_loading_error_reason_unreachable", 2},
                          Case{"no app id", false, true, "alert_loading_error_reason_app_id", 0},
                          Case{"other error", false, false, "alert_loading_error_content", 2}}) {
        SCOPED_TRACE(c.name);
        // Every case gets a fresh engine, save file and backend. The framework has already called
        // SetUp once and will call TearDown at the end, so tearing down first keeps the calls
        // paired.
        TearDown();
        SetUp();
        // More failures than the two attempts use up, so the retry can't succeed by chance.
        login->failures = 5;  // the backend stays down
        login->unreachable = c.unreachable;
        if (c.titleMissing) login->title.clear();
        content->sizes[LoadingScenes::kPartyLanding] = 0;
        StartLoadingScene();
        ASSERT_TRUE(test->RunUntil([this] { return bool(manager->loadingErrorAlert); }, 60));
        EXPECT_EQ(view->errorReasonKey(), c.reasonKey);
        EXPECT_EQ(manager->loadingErrorAlert->contentText->text(), LocalizationExtensions::GetTableString(c.reasonKey, LocalizationTableName::Main, {}));
        // Guards the comparison above, which would also pass if a missing table entry came back as
        // its own key on both sides.
        EXPECT_NE(manager->loadingErrorAlert->contentText->text(), c.reasonKey) << "an English text, not the key";

        test->PressKey(engine::KeyCode::Return);  // the dialog's retry fails too
        ASSERT_TRUE(test->RunUntil([this] { return view->playButton->activeSelf(); }, 400)) << "offline, the game still starts";
        EXPECT_FALSE(manager->loadingErrorAlert) << "no second dialog";
        EXPECT_EQ(login->logins, c.logins);
        EXPECT_TRUE(test->log().Contains(PartyLoadingView::kGoingOnOffline));
        EXPECT_FALSE(content->loads.empty()) << "the landing preloads";
    }
}

TEST_F(PartyLoadingFlowTest, ADownloadCutHalfWayIsRetriedFromTheSizeQuery) {
    // 2 MiB in total, so the 1 MiB reported below has to show as 50%.
    content->sizes[LoadingScenes::kPartyLanding] = 2 * 1024 * 1024;
    StartLoadingScene();
    ASSERT_TRUE(test->RunUntil([this] { return content->downloads.count(LoadingScenes::kPartyLanding) > 0; }, 60));
    content->Progress(LoadingScenes::kPartyLanding, 1024 * 1024);
    // Gives the view 0.24 s of engine time to pick up the new byte count and redraw the bar.
    test->RunFrames(12, 0.02);
    EXPECT_EQ(BarText(), "Loading...50%");
    content->Fail(LoadingScenes::kPartyLanding, "connection closed after 1048576 of 2097152 bytes");
    ASSERT_TRUE(test->RunUntil([this] { return bool(manager->loadingErrorAlert); }, 60));
    EXPECT_EQ(view->failedStep(), PartyLoadingView::FailedStep::ContentCheck);
    EXPECT_TRUE(content->loads.empty()) << "no preload of content that failed to arrive";
    EXPECT_FALSE(view->playButton->activeSelf());

    manager->RetryAfterLoadingError();
    // The retry starts a new download whose state replaces the failed one under the same key, so
    // the count drops from 1048576 to 0. Waiting for that matters: calling Succeed earlier would
    // finish the old state, which the retry no longer watches.
    ASSERT_TRUE(test->RunUntil([this] { return content->downloads.at(LoadingScenes::kPartyLanding)->download.DownloadedBytes == 0; }, 60));
    content->Succeed(LoadingScenes::kPartyLanding);
    ASSERT_TRUE(test->RunUntil([this] { return view->playButton->activeSelf(); }, 120));
    test->RunFrames(5);
    // Exactly one load: the failed round asked for none and the retry asked for it once.
    EXPECT_EQ(content->loads, std::vector<std::string>{LoadingScenes::kPartyLanding});
}

TEST_F(PartyLoadingFlowTest, NoSpaceAndAKeyThatNamesNoSceneAreShownWithARetry) {
    // 50 MiB are needed and 10 MB are free, so the flow stops at the space check before a download
    // is requested.
    content->sizes[LoadingScenes::kPartyLanding] = 50LL * 1024 * 1024;
    content->freeMB = 10;
    StartLoadingScene();
    ASSERT_TRUE(test->RunUntil([this] { return bool(manager->loadingErrorAlert); }, 60));
    EXPECT_TRUE(test->log().Contains("loading error: Not enough space to download"));
    test->RunFrames(5);
    EXPECT_TRUE(content->loads.empty()) << "the preload makes the same space check";

    // The size query now fails first, so the disk, still too small at this point, doesn't come
    // into it.
    content->sizeErrors[LoadingScenes::kPartyLanding] = "unknown content key 'PartyLanding'";
    manager->RetryAfterLoadingError();
    ASSERT_TRUE(test->RunUntil([this] { return bool(manager->loadingErrorAlert); }, 60));
    EXPECT_TRUE(test->log().Contains("loading error: unknown content key 'PartyLanding'"));
    // With both obstacles removed, the same retry has to get as far as starting the download.
    content->sizeErrors.clear();
    content->freeMB = 1000;
    manager->RetryAfterLoadingError();
    ASSERT_TRUE(test->RunUntil([this] { return content->downloads.count(LoadingScenes::kPartyLanding) > 0; }, 60));
}

TEST_F(PartyLoadingFlowTest, OfflineWithContentToDownloadShowsTheNoticeUntilConnected) {
    // Anything above 0 will do: content that still has to be fetched is what makes the connection
    // matter.
    content->sizes[LoadingScenes::kPartyLanding] = 1024;
    bool online = false;
    StartLoadingScene();
    // Replaced only after the start, because the view doesn't exist before. The lambda captures
    // `online` by reference, so changing the variable below changes what the view is told.
    view->connectivityMonitor = [&online] { return std::optional<bool>(online); };
    ASSERT_TRUE(test->RunUntil([this] { return view->offlineAlert->activeSelf(); }, 120));
    EXPECT_EQ(BarText(), "Loading...0%");
    view->RetryAddressableDownload();
    test->RunFrames(3);
    EXPECT_TRUE(view->offlineAlert->activeSelf()) << "still offline";
    // A retry while offline must not reach the content system at all.
    EXPECT_TRUE(content->downloads.empty());
    online = true;
    view->RetryAddressableDownload();
    ASSERT_TRUE(test->RunUntil([this] { return content->downloads.count(LoadingScenes::kPartyLanding) > 0; }, 60));
    EXPECT_FALSE(view->offlineAlert->activeSelf());
}

TEST_F(PartyLoadingFlowTest, TheLocalUserIsCreatedOnceAndAStoredBackendUserIsCarriedOver) {
    // Stored before the start, because the local user is created while the loading scene comes up.
    prefs->SetString(ParseGraphQLManager::currentUserStorageKey, R"({"userId": "old-user-7"})");
    content->sizes[LoadingScenes::kPartyLanding] = 0;
    StartLoadingScene();
    UserInfo user = saveFile->Load<UserInfo>(PartyLoadingView::kLocalUserKey, UserInfo{});
    EXPECT_EQ(user.userId, "old-user-7");
    // A carried-over user gets no creation date; only the new user further down has one.
    EXPECT_FALSE(user.createdDate);
    auto accounts = Events("create_account");
    ASSERT_EQ(accounts.size(), 1u);
    EXPECT_EQ(accounts[0]["converted_from_old_user"], true);
    // The saved key is already there, so the call leaves without writing or reporting.
    view->CreateUserIfNeeded();
    EXPECT_EQ(Events("create_account").size(), 1u) << "a later start writes nothing";

    // Removing the key makes the next call go through creation again, this time with a stored
    // value that can't be parsed.
    saveFile->DeleteKey(PartyLoadingView::kLocalUserKey);
    prefs->SetString(ParseGraphQLManager::currentUserStorageKey, "{not json");
    view->CreateUserIfNeeded();
    EXPECT_FALSE(saveFile->KeyExists(PartyLoadingView::kLocalUserKey)) << "an unreadable stored user writes nothing";
    // Blank text counts as no stored user, unlike broken JSON, so a new user is made.
    prefs->SetString(ParseGraphQLManager::currentUserStorageKey, "   ");
    view->CreateUserIfNeeded();
    UserInfo fresh = saveFile->Load<UserInfo>(PartyLoadingView::kLocalUserKey, UserInfo{});
    // 36 characters is the length of a UUID in text form: 32 hex digits and 4 hyphens.
    EXPECT_EQ(fresh.userId.size(), 36u);
    ASSERT_TRUE(fresh.createdDate);
    EXPECT_EQ(Events("create_account").back()["converted_from_old_user"], false);
}

TEST_F(PartyLoadingFlowTest, ADeepLinkWithControlParametersBecomesUserPropertiesAndAnEvent) {
    content->sizes[LoadingScenes::kPartyLanding] = 0;
    StartLoadingScene();
    auto link = AttributionLink::FromUrl("jollyhop://open?campaign=winter%20party&channel=tv&%24deeplink_path=landing");
    ASSERT_TRUE(link);
    // The percent codes are decoded in names as well as values: %24 becomes the dollar sign and
    // %20 a space.
    EXPECT_EQ(link->properties.controlParameters.at("$deeplink_path"), "landing");
    manager->OnAttributionLinkReceived(link->content, link->properties, std::nullopt);
    auto opened = Events("open_branch_deep_link");
    ASSERT_EQ(opened.size(), 1u);
    // The event carries the plain properties only, without the control parameter. ordered_json
    // also compares the order of the fields, so campaign has to come before channel.
    EXPECT_EQ(opened[0], (nlohmann::ordered_json{{"campaign", "winter party"}, {"channel", "tv"}}));
    bool setOnce = false;
    for (const auto& record : product->records()) {
        if (record["type"] == "people_set_once" && record["properties"]["campaign"] == "winter party") setOnce = true;
    }
    EXPECT_TRUE(setOnce);

    // The first call has no control parameters, the second has them but comes with an error;
    // either one alone is enough to suppress the event.
    manager->OnAttributionLinkReceived(link->content, AttributionLinkProperties{}, std::nullopt);
    manager->OnAttributionLinkReceived(link->content, link->properties, std::string("link expired"));
    EXPECT_EQ(Events("open_branch_deep_link").size(), 1u) << "no control parameters or an error: nothing";
}

// With the configuration's reset switch, a return from the background drops what the scene loader
// holds (a mini-game's handle here) before the stores are wiped and the road restarts at the
// splash; without it the loader keeps its scenes.
TEST_F(PartyLoadingFlowTest, AReturnWithTheResetSwitchDropsTheSceneLoaderStateBeforeTheRestart) {
    // The cache is static and outlasts the test, so its entry is moved out and kept. Both rounds
    // work on a copy of it, or on a default configuration if there was none.
    auto saved = std::move(GlobalConfig::cache()["ProductionGlobalConfig"]);
    for (bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset switch on" : "reset switch off");
        auto config = std::make_unique<GlobalConfig>(saved ? *saved : GlobalConfig{});
        config->resetAppStateOnBackgrounded = reset;
        GlobalConfig::cache()["ProductionGlobalConfig"] = std::move(config);
        test->LoadScene([](engine::Scene& scene) { scene.CreateGameObject("AppState").AddComponent<AppStateManager>(); });
        test->RunFrames(1);
        // The fake only records this load and never ends it, so the loader still holds the handle
        // when the app goes to the background.
        AddressableSceneLoader::shared().LoadSceneAsync("CopyCat", engine::LoadSceneMode::Additive, true, 100);
        ASSERT_EQ(AddressableSceneLoader::shared().loadSceneHandles().count("CopyCat"), 1u);
        // A marker in the save file: whether it survives shows if the stores were wiped.
        saveFile->Save("kHasShownTVOnboarding", true);

        // Leaving goes focus first and then pause, coming back goes the other way round; the
        // frames afterwards let the restart take place.
        test->engine().SetAppFocus(false);
        test->engine().SetAppPaused(true);
        test->engine().SetAppPaused(false);
        test->engine().SetAppFocus(true);
        test->RunFrames(2);

        EXPECT_EQ(AddressableSceneLoader::shared().loadSceneHandles().count("CopyCat"), reset ? 0u : 1u);
        EXPECT_EQ(saveFile->KeyExists("kHasShownTVOnboarding"), !reset);
        ASSERT_NE(test->scenes().GetActiveScene(), nullptr);
        if (reset) EXPECT_EQ(test->scenes().GetActiveScene()->name(), LoadingScenes::kSplash);
        // A manager that is still there would carry over into the next round, so it is destroyed,
        // and one frame is run for the engine to act on it.
        if (AppStateManager* manager = AppStateManager::Instance()) engine::Destroy(&manager->gameObject());
        test->RunFrames(1);
        AddressableSceneLoader::ResetLoadSceneState();
    }
    GlobalConfig::cache()["ProductionGlobalConfig"] = std::move(saved);
    // Reading through operator[] creates an empty entry, so a null one is erased and a cache that
    // had no configuration ends without one.
    if (!GlobalConfig::cache()["ProductionGlobalConfig"]) GlobalConfig::cache().erase("ProductionGlobalConfig");
}

}  // namespace
}  // namespace Fizzmoor::Common
