/*
 * Builds the collage rig in a headless engine, feeds it JPEGs of one flat colour each and reads
 * pixels of the finished picture to tell which image landed in which cell. The fixture makes the
 * files and the rig, a helper steps frames until the generator's task ends, and another turns
 * pixels into colour names. The generator keeps its queue of image orderings between calls, so a
 * test that switches images in mid-course resets the queue first, unless the leftover queue is
 * what it checks. The last test compares plain size tables and needs no engine.
 */
#include "media/collage/CollageGenerator.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RawImage.h"
#include "media/collage/CollageDisplayView.h"
#include "media/collage/CollageDisplayViewModel.h"
#include "media/collage/RawImageView.h"
#include "media/collage/CollageGeneratorLayoutExtensions.h"
#include "media/collage/CollageRig.h"
#include "media/collage/LayoutOrientationExtensions.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>

namespace Fizzmoor::Common {
namespace {

namespace fs = std::filesystem;

// Answers fixed paths and counts how often it was asked.
class PathsDefinition final : public IThumbnailCollageDefinition {
public:
    // The strategy can be overridden so that a test can hand the generator a value it does not
    // support.
    PathsDefinition(std::vector<std::string> paths, CompositionStrategy strategy = CompositionStrategy::Square2X1)
        : paths_(std::move(paths)), strategy_(strategy) {}
    CompositionStrategy compositionStrategy() const override { return strategy_; }
    engine::Task<std::vector<std::string>> GetLocalImagePathsFromComponents() const override {
        ++asked;
        // The list is copied out, so one definition can answer again when the generator refills
        // its queue.
        co_return paths_;
    }
    // Mutable because the generator holds its definition through a pointer to const and the
    // counting happens in a const method.
    mutable int asked = 0;

private:
    std::vector<std::string> paths_;
    CompositionStrategy strategy_;
};

// Channels run from 0 to 255; int rather than uint8_t keeps the differences in ColourAt signed.
struct Rgb {
    int r, g, b;
};

// Cell centres and the margin, in picture pixels (top-left origin).
constexpr int kCellX = 540;
// The upper cell starts one margin below the top edge, and half a cell further down is its centre.
constexpr int kCell0Y = CollageRig::kMargin + CollageRig::kCellHeight / 2;
// Above the lower cell lie the top margin, the whole upper cell and the margin between the two,
// hence two margins and one height before the half.
constexpr int kCell1Y = 2 * CollageRig::kMargin + CollageRig::kCellHeight + CollageRig::kCellHeight / 2;

// Owns the engine, the renderer and a folder of test images. The renderer is built on the test
// engine and is declared after it, so it is destroyed first even without TearDown.
class CollageGeneratorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's folder;
        // whatever an earlier process with the same id left there is removed before use.
        folder = fs::temp_directory_path() / ("jh_collage_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        engine::WindowSettings window;
        // The screen size matters to the layout test, which works out the index of the middle
        // pixel from 160 by 90.
        window.width = 160;
        window.height = 90;
        window.headless = true;
        render = std::make_unique<engine::RenderSystem>(test.engine(), window);
        test.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& root = scene.CreateGameObject("Collage");
            // A borrowed pointer: the component belongs to the rig built under the scene's root
            // object, not to the fixture.
            generator = &CollageRig::Build(root);
        });
        test.RunFrames(1);
        // Any two of these colours differ by far more than 48 in at least one channel, so with a
        // tolerance below 24 on either side a pixel can match only one of them.
        colours = {{"red", {220, 30, 30}}, {"green", {30, 200, 40}}, {"blue", {30, 40, 220}},
                   {"white", {240, 240, 240}}, {"black", {15, 15, 15}}};
        for (const auto& [name, rgb] : colours) paths[name] = WriteJpeg(name, rgb);
    }
    void TearDown() override {
        // The renderer goes while the engine it was built on still exists.
        render.reset();
        fs::remove_all(folder);
    }

    // Writes a 320 by 180 picture of one colour and returns its path. A flat colour makes the
    // result independent of how the generator scales or crops the image.
    std::string WriteJpeg(const std::string& name, Rgb rgb) {
        engine::Image image;
        image.width = 320;
        image.height = 180;
        image.format = engine::PixelFormat::RGBA32;
        // Four bytes a pixel, 230400 in all; the loop below steps by four to write one pixel at a
        // time.
        image.pixels.resize(320 * 180 * 4);
        for (size_t i = 0; i < image.pixels.size(); i += 4) {
            image.pixels[i] = static_cast<uint8_t>(rgb.r);
            image.pixels[i + 1] = static_cast<uint8_t>(rgb.g);
            image.pixels[i + 2] = static_cast<uint8_t>(rgb.b);
            image.pixels[i + 3] = 255;
        }
        const std::string path = (folder / (name + ".jpg")).string();
        engine::ImageCodec::WriteFile(path, image, 95);
        return path;
    }

    // Runs frames until the picture is done and returns it. A failure inside the generator comes
    // out of Result as an exception, so tests that expect one start the task themselves.
    std::shared_ptr<engine::Texture> Generate(std::shared_ptr<const IThumbnailCollageDefinition> definition) {
        auto task = generator->GenerateComposedThumbnailsTexture(std::move(definition));
        // At most 600 frames, so a task that never ends fails the test instead of hanging it. The
        // yield gives other threads a chance to run between frames.
        for (int i = 0; i < 600 && !task.IsCompleted(); ++i) {
            test.RunFrames(1);
            std::this_thread::yield();
        }
        // EXPECT rather than ASSERT, because an ASSERT returns without a value and does not
        // compile in a function that returns one.
        EXPECT_TRUE(task.IsCompleted());
        return task.Result();
    }

    // The name of the test colour nearest the pixel, or "?" when none is close.
    std::string ColourAt(const engine::Texture& picture, int x, int y, const std::map<std::string, Rgb>& palette) const {
        const engine::Color c = picture.GetPixel(x, y);
        for (const auto& [name, rgb] : palette) {
            // JPEG loss and scaling shift colours slightly, so each channel may be off by just
            // under 24. A pixel of (214, 35, 38) still counts as red (220, 30, 30), with
            // differences of 6, 5 and 8.
            if (std::abs(c.r * 255 - rgb.r) < 24 && std::abs(c.g * 255 - rgb.g) < 24 && std::abs(c.b * 255 - rgb.b) < 24)
                return name;
        }
        return "?";
    }
    // Names the colours at the centres of the upper and the lower cell, in that order.
    std::pair<std::string, std::string> Cells(const engine::Texture& picture) const {
        return {ColourAt(picture, kCellX, kCell0Y, colours), ColourAt(picture, kCellX, kCell1Y, colours)};
    }
    // Makes a placeholder picture in memory; unlike the images, placeholders are given to the
    // generator as textures, not as paths.
    std::shared_ptr<engine::Texture> Solid(Rgb rgb) {
        auto texture = std::make_shared<engine::Texture>(16, 9);
        texture->Fill(engine::Color::FromBytes(static_cast<uint8_t>(rgb.r), static_cast<uint8_t>(rgb.g),
                                               static_cast<uint8_t>(rgb.b)));
        return texture;
    }

    engine::testing::TestEngine test;
    std::unique_ptr<engine::RenderSystem> render;
    CollageGenerator* generator = nullptr;
    fs::path folder;
    std::map<std::string, Rgb> colours;
    std::map<std::string, std::string> paths;
};

// Images fill the cells from the top, and placeholders then take the cells still empty, in list
// order and without repeating. An empty image list still yields a picture.
TEST_F(CollageGeneratorTest, CellsShowTheImagesThenThePlaceholders) {
    struct Case {
        const char* name;
        std::vector<std::string> images;
        std::vector<std::string> placeholders;  // colours of the placeholder pictures
        std::pair<std::string, std::string> cells;
    };
    // An empty name for the second cell means that nothing is left to fill it, so only the absence
    // of a placeholder is checked there.
    const Case cases[] = {
        {"one image: the first placeholder below it", {"red"}, {"blue", "white", "black"}, {"red", "blue"}},
        {"no image: placeholders only", {}, {"white", "black"}, {"white", "black"}},
        {"no image, one placeholder: the second cell keeps the template", {}, {"black"}, {"black", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An ordering left in the queue would be served in place of this case's images, so each
        // case starts with none.
        generator->cachedImagePaths.reset();
        generator->placeholderTextures.clear();
        for (const std::string& name : c.placeholders) generator->placeholderTextures.push_back(Solid(colours[name]));
        std::vector<std::string> images;
        for (const std::string& name : c.images) images.push_back(paths[name]);
        std::shared_ptr<engine::Texture> picture = Generate(std::make_shared<PathsDefinition>(images));
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->width(), 1080);
        EXPECT_EQ(picture->height(), 1080);
        const auto cells = Cells(*picture);
        EXPECT_EQ(cells.first, c.cells.first);
        if (c.cells.second.empty()) {
            // With a single black placeholder, black in the lower cell would mean that it had been
            // used twice.
            EXPECT_NE(cells.second, "black") << "not a placeholder";
        } else {
            EXPECT_EQ(cells.second, c.cells.second);
        }
    }
}

// Samples points around and inside the cells, then checks that the rig is back in its resting
// state.
TEST_F(CollageGeneratorTest, TheLayoutHasTwoFramedCellsOnTheBackgroundAndLeavesNothingBehind) {
    std::shared_ptr<engine::Texture> picture =
        Generate(std::make_shared<PathsDefinition>(std::vector<std::string>{paths["red"], paths["green"]}));
    ASSERT_TRUE(picture);
    // These two are close in red (255 and 250) and blue (84 and 61), and it is green, 214 against
    // 140, that tells them apart. They have their own palette because they are not image colours.
    const std::map<std::string, Rgb> frame = {{"background", {255, 214, 84}}, {"frame", {250, 140, 61}}};
    EXPECT_EQ(ColourAt(*picture, 10, 10, frame), "background");
    EXPECT_EQ(ColourAt(*picture, 540, 540, frame), "background") << "between the cells";
    EXPECT_EQ(ColourAt(*picture, 40, 540, frame), "background");
    // Three pixels above the upper cell's top edge is still within its frame; the check at left -
    // 3 does the same for the lower cell's side.
    EXPECT_EQ(ColourAt(*picture, kCellX, CollageRig::kMargin - 3, frame), "frame");
    // The cells are centred across the 1080 pixel picture, so half of the width they leave over
    // lies on each side.
    const int left = (1080 - CollageRig::kCellWidth) / 2;
    EXPECT_EQ(ColourAt(*picture, left - 3, kCell1Y, frame), "frame");
    // Inside the cells, right up to their edges, the images.
    EXPECT_NE(ColourAt(*picture, left + 4, CollageRig::kMargin + 4, colours), "?");
    // The lower right corner of the lower cell, a few pixels in. Any image colour will do: the
    // point is that the image reaches the corner and neither frame nor background shows there.
    EXPECT_NE(ColourAt(*picture, left + CollageRig::kCellWidth - 5, kCell1Y + CollageRig::kCellHeight / 2 - 5, colours), "?");

    // The layout instance is gone, the camera has its own target back, the screen never saw it.
    test.RunFrames(1);
    EXPECT_EQ(generator->squareCanvas->transform().childCount(), 0);
    ASSERT_TRUE(generator->collageCamera->targetTexture);
    // The resting target is one pixel wide, which tells it from the 1080 pixel export texture.
    EXPECT_EQ(generator->collageCamera->targetTexture->width(), 1);
    EXPECT_EQ(generator->collageCamera->orthographicSize, 538.0f);
    const engine::Image screen = render->ReadScreen();
    // Row 45, column 80 of a screen 160 wide: pixel 7280, four bytes each, so byte 29120.
    const uint8_t* middle = &screen.pixels[(45 * 160 + 80) * 4];
    // The limits describe the yellow collage background (255, 214, 84), which would fill the
    // middle of the screen if the canvas were drawn there.
    EXPECT_FALSE(middle[0] > 200 && middle[1] > 180 && middle[2] < 120) << "the collage canvas reached the screen";
}

// Three images in two cells give 3 x 2 = 6 orderings. One refill queues them all, and each call
// takes one, in no order the test relies on.
TEST_F(CollageGeneratorTest, EveryOrderingOnceBeforeTheImagesAreAskedForAgain) {
    auto abc = std::make_shared<PathsDefinition>(std::vector<std::string>{paths["red"], paths["green"], paths["blue"]});
    // A multiset, so an ordering shown twice makes the comparison fail instead of disappearing.
    std::multiset<std::pair<std::string, std::string>> seen;
    for (int i = 0; i < 6; ++i) seen.insert(Cells(*Generate(abc)));
    EXPECT_EQ(abc->asked, 1);
    const std::multiset<std::pair<std::string, std::string>> all = {
        {"red", "green"}, {"red", "blue"}, {"green", "red"}, {"green", "blue"}, {"blue", "red"}, {"blue", "green"}};
    EXPECT_EQ(seen, all);
    Generate(abc);
    EXPECT_EQ(abc->asked, 2) << "the seventh call refills";

    // A queue that still holds orderings serves them, whatever definition the call passes.
    auto other = std::make_shared<PathsDefinition>(std::vector<std::string>{paths["white"]});
    // The seventh call refilled the queue and took one ordering, so five of the old images'
    // orderings are waiting and the white image is never asked for.
    EXPECT_NE(Cells(*Generate(other)).first, "white");
    EXPECT_EQ(other->asked, 0);
}

// Red, red and blue give six ordered pairs by position. The two that pair red with red are
// dropped, which leaves four, each colour pair twice.
TEST_F(CollageGeneratorTest, ARepeatedPathIsNeverShownTwiceInOnePicture) {
    auto aab = std::make_shared<PathsDefinition>(std::vector<std::string>{paths["red"], paths["red"], paths["blue"]});
    std::multiset<std::pair<std::string, std::string>> seen;
    for (int i = 0; i < 4; ++i) seen.insert(Cells(*Generate(aab)));
    EXPECT_EQ(aab->asked, 1);
    const std::multiset<std::pair<std::string, std::string>> expected = {
        {"red", "blue"}, {"red", "blue"}, {"blue", "red"}, {"blue", "red"}};
    EXPECT_EQ(seen, expected);

    // One path: each call refills with its single ordering.
    auto one = std::make_shared<PathsDefinition>(std::vector<std::string>{paths["green"]});
    // Starts the single-path half from an empty queue, whatever the four calls above left in it.
    generator->cachedImagePaths.reset();
    EXPECT_EQ(Cells(*Generate(one)).first, "green");
    EXPECT_EQ(Cells(*Generate(one)).first, "green");
    // With one path a refill holds one ordering, so two pictures need two lookups.
    EXPECT_EQ(one->asked, 2);
}

// Errors come out of the task's Result, and a failed picture must not leave its layout under the
// canvas.
TEST_F(CollageGeneratorTest, FailuresReachTheCallerAndLeaveNoLayoutBehind) {
    // An unsupported strategy: the ordering is used up all the same.
    auto odd = std::make_shared<PathsDefinition>(std::vector<std::string>{paths["red"], paths["green"]},
                                                 static_cast<CompositionStrategy>(3));
    // The task is driven by hand because Generate would let the exception escape before the queue
    // could be checked.
    auto task = generator->GenerateComposedThumbnailsTexture(odd);
    test.RunFrames(2);
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_THROW(task.Result(), std::invalid_argument);
    ASSERT_TRUE(generator->cachedImagePaths);
    // Two paths make two orderings; the failed call took one before it threw, so one is left.
    EXPECT_EQ(generator->cachedImagePaths->size(), 1u);

    // An image that cannot be read fails the picture with its read error.
    generator->cachedImagePaths.reset();
    // A file that exists but cannot be decoded, next to a path with no file at all: two ways for
    // reading to fail.
    const std::string garbage = (folder / "garbage.jpg").string();
    std::ofstream(garbage) << "not a picture";
    // The queue is not reset between the rounds. A failed call uses up its only ordering, so the
    // second round looks up its own path; otherwise the error would name the first one.
    for (const std::string& bad : {(folder / "missing.jpg").string(), garbage}) {
        SCOPED_TRACE(bad);
        auto failing = generator->GenerateComposedThumbnailsTexture(std::make_shared<PathsDefinition>(std::vector<std::string>{bad}));
        for (int i = 0; i < 10 && !failing.IsCompleted(); ++i) test.RunFrames(1);
        ASSERT_TRUE(failing.IsCompleted());
        try {
            failing.Result();
            // Reached only when Result returns normally, which would hide the read failure.
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            // The message has to contain the path, so that a log shows which image broke the
            // collage.
            EXPECT_NE(std::string(error.what()).find(bad), std::string::npos) << error.what();
        }
        test.RunFrames(1);
        EXPECT_EQ(generator->squareCanvas->transform().childCount(), 0);
    }
}

// Both views receive a finished texture; the display view also fits its frame to the strategy's
// ratio and turns its border on.
TEST_F(CollageGeneratorTest, TheDisplayViewsShowAFinishedPictureAtItsRatio) {
    std::shared_ptr<engine::Texture> picture =
        Generate(std::make_shared<PathsDefinition>(std::vector<std::string>{paths["green"]}));
    CollageDisplayView* display = nullptr;
    RawImageView* raw = nullptr;
    engine::GameObject* border = nullptr;
    test.LoadScene([&](engine::Scene& scene) {
        engine::GameObject& canvas = scene.CreateGameObject("Canvas");
        canvas.AddComponent<engine::ui::Canvas>();
        engine::GameObject& frame = engine::GameObject::Create("Frame", &canvas);
        auto& fitter = frame.AddComponent<engine::ui::AspectRatioFitter>();
        // The ratio starts at 0.5 and the border starts inactive, so the checks below can pass
        // only if SetTexture changed both.
        fitter.SetAspectRatio(0.5f);
        border = &engine::GameObject::Create("Border", &frame);
        border->SetActive(false);
        engine::GameObject& image = engine::GameObject::Create("Image", &frame);
        display = &canvas.AddComponent<CollageDisplayView>();
        display->canvasAspectRatioFitter = &fitter;
        display->borderDisplay = border;
        display->imageDisplay = &image.AddComponent<engine::ui::RawImage>();
        raw = &scene.CreateGameObject("Raw").AddComponent<RawImageView>();
        raw->imageView = &engine::GameObject::Create("RawImage", &canvas).AddComponent<engine::ui::RawImage>();
    });
    display->SetTexture(picture, CollageDisplayViewModel::From(CompositionStrategy::Square2X1));
    EXPECT_TRUE(border->activeSelf());
    EXPECT_EQ(display->canvasAspectRatioFitter->aspectRatio(), 1.0f);
    EXPECT_EQ(display->imageDisplay->texture().width, 1080);
    EXPECT_FALSE(display->imageDisplay->texture().missing);
    raw->SetTexture(picture);
    EXPECT_EQ(raw->texture(), picture);
    EXPECT_EQ(raw->imageView->texture().height, 1080);
}

// Pins the numbers for each orientation; the square depth of 538 is also the camera size that the
// layout test finds on the rig.
TEST(CollageLayoutSizes, ExportDimensionsCameraSizesAndDisplayRatios) {
    struct Case {
        LayoutOrientation orientation;
        std::pair<int, int> dimension;
        int cameraDepth;
    };
    // Values outside the enum do not throw. Both 3 and -1 get the portrait export size but the
    // landscape camera depth, 400.
    const Case cases[] = {
        {LayoutOrientation::Landscape, {1920, 1080}, 400},
        {LayoutOrientation::Portrait, {1080, 1920}, 950},
        {LayoutOrientation::Square, {1080, 1080}, 538},
        {static_cast<LayoutOrientation>(3), {1080, 1920}, 400},
        {static_cast<LayoutOrientation>(-1), {1080, 1920}, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.orientation));
        EXPECT_EQ(CollageGeneratorLayoutExtensions::GetExportDimension(c.orientation), c.dimension);
        EXPECT_EQ(LayoutOrientationExtensions::GetCameraDepth(c.orientation), c.cameraDepth);
    }
    EXPECT_EQ(CollageDisplayViewModel::From(CompositionStrategy::Square2X1).widthToHeightAspectRatio, 1.0f);
    // The display model, unlike the orientation tables, refuses a value it does not know.
    EXPECT_THROW(CollageDisplayViewModel::From(static_cast<CompositionStrategy>(1)), std::logic_error);
}

}  // namespace
}  // namespace Fizzmoor::Common
