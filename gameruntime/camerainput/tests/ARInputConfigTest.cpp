/*
 * Puts the camera-input component into a small scene, raises detection events by hand and checks
 * the effect on the picture, the canvas, the camera and the player objects. Each test calls Build
 * first, which loads the scene and fills the fixture's raw pointers; a further Build overwrites
 * them. Events are invoked directly on the manager, so a frame or pose has been handled by the
 * time the next line checks it. Forwarded poses are collected in the fixture, which outlives the
 * component.
 */
#include "gameruntime/camerainput/ARInputConfig.h"

#include "buildingblocks/followers/PoseFollower.h"

#include "bodytracking/detection/CvDetectionManager.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Screen.h"
#include "engine/render/TextureIds.h"
#include "engine/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Fizzmoor::Common {
namespace {

// A scene with a detection manager that never starts (its object stays inactive, its events are
// raised by the test), the camera picture, a letter-box canvas and the main camera.
class ARInputConfigTest : public ::testing::Test {
protected:
    void Build(bool enableLetterBox = true, bool usePortraitMode = false) {
        test.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& trackingObject = scene.CreateGameObject("CvDetectionManager");
            trackingObject.SetActive(false);
            manager = &trackingObject.AddComponent<Lumo::CvDetectionManager>();
            // With two players, CreatePlayer is expected to make "Player" and "Player1".
            manager->numOfPlayers = 2;

            background = &scene.CreateGameObject("VideoBackground").AddComponent<engine::ui::RawImage>();
            // The scale differs from 1 so that mirroring shows as a sign change, x going from 2 to
            // -2, and not as an overwritten size.
            background->transform().SetLocalScale({2, 3, 1});
            canvas = &scene.CreateGameObject("VideoDisplayCanvas").AddComponent<engine::ui::Canvas>();
            camera = &scene.CreateGameObject("Main Camera").AddComponent<engine::Camera>();
            engine::GameObject& rectObject = scene.CreateGameObject("VideoInputRect");
            rect = &engine::ui::RectTransform::Of(rectObject);
            // No case expects the width of 100, so it has to be replaced. The height of 1080 is
            // kept and gives the widths: 1080 * 16 / 9 = 1920 and 1080 * 9 / 16 = 607.5.
            rect->SetSizeDelta({100, 1080});

            engine::GameObject& configObject = scene.CreateGameObject("ARInputConfig");
            // Kept inactive until the links and settings are filled in, so that the component
            // finds them in place when it is activated.
            configObject.SetActive(false);
            config = &configObject.AddComponent<ARInputConfig>();
            config->detectionManager = manager;
            config->videoBackground = background;
            config->renderTexture = std::make_shared<engine::RenderTexture>(64, 36);
            config->videoDisplayCanvas = canvas;
            config->mainCamera = camera;
            config->videoInputRect = rect;
            config->enableLetterBox = enableLetterBox;
            config->usePortraitMode = usePortraitMode;
            config->playerTemplate = std::make_shared<engine::Prefab>(engine::Prefab{
                "Player", [](engine::GameObject& root) { root.AddComponent<PoseFollower>(); }});
            configObject.SetActive(true);
        });
        config->didCapturePose.Add([this](std::shared_ptr<Lumo::PoseDetection> detection) { forwarded.push_back(detection); });
    }

    engine::testing::TestEngine test;
    Lumo::CvDetectionManager* manager = nullptr;
    engine::ui::RawImage* background = nullptr;
    engine::ui::Canvas* canvas = nullptr;
    engine::Camera* camera = nullptr;
    engine::ui::RectTransform* rect = nullptr;
    ARInputConfig* config = nullptr;
    std::vector<std::shared_ptr<Lumo::PoseDetection>> forwarded;
};

// ResetInput and the extra OnStarted both run on a component that is already registered, so a
// single forwarded pose shows that the earlier registration was replaced and not added to.
TEST_F(ARInputConfigTest, PosesAreForwardedOnceHoweverOftenTheInputIsReset) {
    Build();
    EXPECT_EQ(engine::Screen::sleepTimeout(), engine::Screen::kNeverSleep);
    test.RunFrames(1);
    config->ResetInput();
    config->OnStarted();
    auto detection = std::make_shared<Lumo::PoseDetection>();
    manager->capturePoseDetection.Invoke(detection);
    ASSERT_EQ(forwarded.size(), 1u);
    EXPECT_EQ(forwarded[0], detection);

    auto texture = std::make_shared<engine::Texture>(8, 4);
    int frames = 0;
    manager->captureCameraFrame.Add([&](const Lumo::FrameInformation&) { ++frames; });
    manager->captureCameraFrame.Invoke(Lumo::FrameInformation{texture, true});
    EXPECT_EQ(background->texture().id, engine::TextureIds::IdOf(texture));
    EXPECT_EQ(background->texture().width, 8);
    EXPECT_EQ(background->color(), glm::vec4(1, 1, 1, 1));
    EXPECT_EQ(background->transform().localScale(), glm::vec3(-2, 3, 1)) << "mirrored";
    manager->captureCameraFrame.Invoke(Lumo::FrameInformation{texture, false});
    EXPECT_EQ(background->transform().localScale(), glm::vec3(2, 3, 1));
    EXPECT_EQ(frames, 2);

    // Deactivating clears the texture and turns the color opaque black, so the last frame does not
    // stay on view.
    config->gameObject().SetActive(false);
    EXPECT_EQ(background->texture().id, 0u) << "deactivated: no picture";
    EXPECT_EQ(background->color(), glm::vec4(0, 0, 0, 1));

    // Destroyed at once, so the two events below meet a component that is already gone. The config
    // pointer must not be used after this.
    engine::DestroyImmediate(&config->gameObject());
    manager->capturePoseDetection.Invoke(detection);
    manager->captureCameraFrame.Invoke(Lumo::FrameInformation{texture, false});
    EXPECT_EQ(forwarded.size(), 1u) << "a destroyed config is no longer called";
}

// The width follows from the orientation and the fixed height, while the letter-box flag alone
// decides whether the canvas is active and where the camera renders.
TEST_F(ARInputConfigTest, LetterBoxAndOrientationSetTheCameraCanvasAndInputRectangle) {
    struct Case {
        const char* name;
        bool letterBox;
        bool portrait;
        float width;
    };
    const Case cases[] = {
        {"landscape letter-box", true, false, 1920.0f},
        {"portrait letter-box", true, true, 607.5f},
        {"landscape to the screen", false, false, 1920.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(c.letterBox, c.portrait);
        test.RunFrames(1);
        EXPECT_NEAR(rect->rect().width, c.width, 1e-3f);
        EXPECT_FLOAT_EQ(rect->rect().height, 1080.0f);
        EXPECT_EQ(canvas->gameObject().activeSelf(), c.letterBox);
        // A null target is the case without a letter-box, where the camera draws to the screen.
        EXPECT_EQ(camera->targetTexture, c.letterBox ? config->renderTexture : nullptr);
        if (c.letterBox) {
            EXPECT_FLOAT_EQ(camera->aspect(), c.portrait ? 0.5625f : 16.0f / 9.0f);
        }
        config->TurnOffPreviewVideo();
        EXPECT_FALSE(canvas->gameObject().activeSelf());
    }
}

TEST_F(ARInputConfigTest, CreatePlayerReplacesEveryFollowerWithOnePerTrackedPlayer) {
    Build();
    test.RunFrames(1);
    engine::GameObject& stray = engine::GameObject::Create("Stray");
    stray.AddComponent<PoseFollower>();
    engine::GameObject& hidden = engine::GameObject::Create("Hidden");
    // An inactive follower has to be replaced as well, which is why the searches below pass true
    // to include inactive objects.
    hidden.AddComponent<PoseFollower>();
    hidden.SetActive(false);
    config->CreatePlayer();
    // The second call must remove the two players of the first, otherwise four followers would be
    // found.
    config->CreatePlayer();

    std::vector<PoseFollower*> followers = engine::SceneManager::Current()->FindAll<PoseFollower>(true);
    ASSERT_EQ(followers.size(), 2u);
    std::vector<std::string> names;
    for (PoseFollower* follower : followers) {
        names.push_back(follower->gameObject().name());
        EXPECT_EQ(follower->transform().parent(), &config->transform());
        EXPECT_EQ(follower->videoFrameTransform.get(), rect);
        EXPECT_EQ(follower->cvDetectionManager.get(), manager);
        EXPECT_EQ(follower->poseIndex, follower->gameObject().name() == "Player" ? 0 : 1);
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Player", "Player1"}));

    // Sets the manager's count; the objects follow at the next CreatePlayer, which replaces the
    // two players with three.
    config->SetNumPlayers(3);
    EXPECT_EQ(manager->numOfPlayers, 3);
    config->CreatePlayer();
    EXPECT_EQ(engine::SceneManager::Current()->FindAll<PoseFollower>(true).size(), 3u);
}

// Both errors are expected from one call, so checking must not stop at the first missing link, and
// no player may be made.
TEST_F(ARInputConfigTest, CreatePlayerReportsEachMissingLink) {
    Build();
    config->playerTemplate.reset();
    config->detectionManager.reset();
    config->CreatePlayer();
    EXPECT_EQ(test.log().Count(engine::LogLevel::Error, "Player template is not provided."), 1);
    EXPECT_EQ(test.log().Count(engine::LogLevel::Error, "CvDetectionManager is not provided."), 1);
    EXPECT_TRUE(engine::SceneManager::Current()->FindAll<PoseFollower>(true).empty());

    // Clearing restarts the counts. The manager is still unset from the first half, so its error
    // is expected again beside that of the rectangle.
    test.log().Clear();
    config->videoInputRect.reset();
    config->CreatePlayer();
    EXPECT_EQ(test.log().Count(engine::LogLevel::Error, "Video input rect transform is not provided."), 1);
    EXPECT_EQ(test.log().Count(engine::LogLevel::Error, "CvDetectionManager is not provided."), 1);
}

}  // namespace
}  // namespace Fizzmoor::Common
