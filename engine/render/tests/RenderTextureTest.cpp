/*
 * Checks pictures that leave the normal path to the screen: cameras drawing into a RenderTexture,
 * cameras read on demand, screenshot files, and textures that are kept while the render system is
 * replaced. A sprite with a red band above a blue one serves as the subject in several tests,
 * because a vertical flip anywhere between drawing and read-back swaps its colours. The fixture
 * owns the render system, and one test destroys and rebuilds it halfway through. The final test
 * stands outside the fixture so that no render system exists.
 */
#include "engine/render/SpriteRenderer.h"
#include "engine/render/tests/RenderFixture.h"

#include <cstdlib>
#include <filesystem>

namespace engine::testing {
namespace {

using RenderTextureTest = RenderFixture;

// Red top half, blue bottom half.
std::shared_ptr<Texture> TwoBands(int side) {
    auto texture = std::make_shared<Texture>(side, side);
    // Row 0 is the top of the texture. Integer division gives the extra row to blue when the side
    // is odd; for a side of 16, rows 0 to 7 are red and 8 to 15 blue.
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) texture->SetPixel(x, y, y < side / 2 ? Color::Red() : Color::Blue());
    }
    return texture;
}

SpriteRenderer& AddBands(Scene& scene, glm::vec3 at, int side) {
    GameObject& object = scene.CreateGameObject("bands");
    object.transform().SetPosition(at);
    SpriteRenderer& sprite = object.AddComponent<SpriteRenderer>();
    // One texel is one world unit here, and the pivot is in the centre, so the border between the
    // two bands lies exactly at the object's y.
    sprite.sprite = Sprite::Create(TwoBands(side), glm::vec4(0, 0, side, side), glm::vec2(0.5f), 1.0f);
    return sprite;
}

TEST_F(RenderTextureTest, CameraIntoTargetReadsBackTopDownAndLeavesTheScreenAlone) {
    auto target = std::make_shared<RenderTexture>(32, 32);
    test.LoadScene([&](Scene& scene) {
        Camera& camera = AddCamera(scene, Color(1, 1, 0, 1));
        // Half the view height is 16 units, so 32 units fill the 32 rows of the target and one
        // unit is again one pixel.
        camera.orthographicSize = 16;
        camera.targetTexture = target;
        AddBands(scene, {0, 0, 0}, 16);
    });
    test.RunFrames(1);
    const Image image = target->ReadPixels(PixelFormat::RGBA32);
    ASSERT_EQ(image.width, 32);
    ASSERT_EQ(image.height, 32);
    // The sprite covers rows 8 to 23 of the target, red down to row 15 and blue from row 16. Rows
    // 11 and 20 would swap colours if the read-back started at the bottom.
    EXPECT_TRUE(NearColor(PixelAt(image, 16, 11), Color::Red()));
    EXPECT_TRUE(NearColor(PixelAt(image, 16, 20), Color::Blue()));
    EXPECT_TRUE(NearColor(PixelAt(image, 1, 1), Color(1, 1, 0, 1)));
    // No camera drew to the screen.
    EXPECT_TRUE(NearColor(ScreenPixel(0, 0), Color::Black()));

    const Image rgb = target->ReadPixels(PixelFormat::RGB24);
    // The size check rules out padding at the end of rows: 32 * 32 * 3 = 3072 bytes. PixelAt steps
    // by three bytes for this format and depends on the rows being packed.
    EXPECT_EQ(rgb.pixels.size(), 32u * 32u * 3u);
    EXPECT_TRUE(NearColor(PixelAt(rgb, 16, 11), Color::Red()));
}

TEST_F(RenderTextureTest, RenderTextureShownByASpriteKeepsItsOrientation) {
    auto target = std::make_shared<RenderTexture>(32, 32);
    test.LoadScene([&](Scene& scene) {
        Camera& offscreen = AddCamera(scene, Color::Green());
        offscreen.orthographicSize = 16;
        offscreen.targetTexture = target;
        // Only one frame is run, so the target has to be filled before the other camera draws the
        // sprite that shows it. The low depth puts this camera first.
        offscreen.depth = -1;
        // Layer 9 keeps the two views apart. The offscreen camera does not see the display sprite,
        // so the target is not sampled while it is drawn into, and the bands reach the screen only
        // through the texture.
        offscreen.cullingMask = 1u << 9;
        AddBands(scene, {0, 0, 0}, 16).gameObject().SetLayer(9);
        Camera& main = AddCamera(scene);
        main.cullingMask = 1u << 0;
        GameObject& screenObject = scene.CreateGameObject("display");
        screenObject.transform().SetPosition({0, 0, 0});
        screenObject.AddComponent<SpriteRenderer>().sprite =
            Sprite::Create(target, glm::vec4(0, 0, 32, 32), glm::vec2(0.5f), 0.5f);
    });
    test.RunFrames(1);
    // Shown at twice the size: 64x64 around the centre, red band above blue.
    EXPECT_TRUE(NearColor(ScreenPixel(0, 10), Color::Red()));
    EXPECT_TRUE(NearColor(ScreenPixel(0, -10), Color::Blue()));
    // Doubled in size, the bands reach 16 units from the centre and the whole texture 32. An
    // offset of 25 therefore shows the green background of the offscreen camera.
    EXPECT_TRUE(NearColor(ScreenPixel(25, 25), Color::Green()));
}

TEST_F(RenderTextureTest, ReadCameraRendersOnDemandWithoutATarget) {
    Camera* camera = nullptr;
    test.LoadScene([&](Scene& scene) {
        camera = &AddCamera(scene, Color::White());
        AddBands(scene, {0, 0, 0}, 20);
    });
    // No frame has been run, so the picture must come from this call alone. Without a target
    // texture the image takes the size of the screen.
    const Image image = render->ReadCamera(*camera, PixelFormat::RGB24);
    ASSERT_EQ(image.width, kWidth);
    EXPECT_TRUE(NearColor(PixelAt(image, kWidth / 2, kHeight / 2 - 5), Color::Red()));
    EXPECT_TRUE(NearColor(PixelAt(image, 3, 3), Color::White()));
}

TEST_F(RenderTextureTest, ScreenshotFileMatchesTheLastFrame) {
    test.LoadScene([&](Scene& scene) {
        AddCamera(scene, Color(0, 0.5f, 1, 1));
        AddBands(scene, {-30, 0, 0}, 20);
    });
    test.RunFrames(2);
    // The process id in the folder name keeps test processes running at the same time from
    // overwriting each other's files.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("render-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string png = (folder / "shot.png").string();
    // The upper-case extension checks that the file type is chosen without regard to case.
    const std::string jpg = (folder / "shot.JPG").string();
    ASSERT_TRUE(SaveScreenshot(png));
    ASSERT_TRUE(SaveScreenshot(jpg));
    const Image screen = render->ReadScreen();
    const Image fromPng = ImageCodec::DecodeFile(png);
    // PNG is lossless, so the decoded bytes must equal the screen exactly, which also requires
    // both images to have the same pixel format.
    EXPECT_EQ(fromPng.pixels, screen.pixels);
    const Image fromJpg = ImageCodec::DecodeFile(jpg);
    ASSERT_EQ(fromJpg.width, kWidth);
    // JPEG is lossy, hence the wider tolerance of 8. The probe lies in the flat background, far
    // from the sprite in columns 40 to 59, where sharp edges could disturb the colour.
    EXPECT_TRUE(NearColor(PixelAt(fromJpg, 120, 20), Color(0, 0.5f, 1, 1), 8));
    EXPECT_FALSE(SaveScreenshot((folder / "shot.bmp").string()));
    EXPECT_TRUE(test.log().Contains("unknown image file type"));
    std::filesystem::remove_all(folder);
}

TEST_F(RenderTextureTest, TexturesOutliveARenderSystemAndDrawInTheNextOne) {
    auto texture = std::make_shared<Texture>(4, 4);
    texture->Fill(Color::Green());
    // Four texels at 0.2 texels per unit make a sprite 20 units wide.
    auto sprite = Sprite::Create(texture, glm::vec4(0, 0, 4, 4), glm::vec2(0.5f), 0.2f);
    auto build = [&](Scene& scene) {
        AddCamera(scene);
        scene.CreateGameObject("sprite").AddComponent<SpriteRenderer>().sprite = sprite;
    };
    test.LoadScene(build);
    test.RunFrames(1);
    EXPECT_TRUE(NearColor(ScreenPixel(0, 0), Color::Green()));
    // The renderer must be gone before the texture is refilled, so that the new pixels can only be
    // kept on the texture's own side.
    render.reset();
    texture->Fill(Color::Red());  // changed while no context exists
    TearDown();
    // A new render system starts on the same engine. Red in the second run shows that it took the
    // texture's current pixels and not the green of the first run.
    SetUp();
    test.LoadScene(build);
    test.RunFrames(1);
    EXPECT_TRUE(NearColor(ScreenPixel(0, 0), Color::Red()));
}

// A plain TEST without the fixture, so no render system exists and the call has to report failure
// through its return value and the log.
TEST(ScreenshotWithoutRendererTest, FailsWithALoggedError) {
    LogCapture log;
    EXPECT_FALSE(SaveScreenshot("/tmp/never-written.png"));
    EXPECT_TRUE(log.Contains("nothing is being rendered"));
}

}  // namespace
}  // namespace engine::testing
