/*
 * These tests check pixel storage, image loading and texture ids through the public calls alone.
 * Pixels are written one at a time or as a block, then read back both through GetPixel and as raw
 * bytes, so the byte layout is fixed as well as the values. Failed loads are judged by the texture
 * left behind and by the lines caught in a LogCapture.
 */
#include "engine/render/Texture.h"
#include "engine/render/TextureIds.h"
#include "engine/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace engine::testing {
namespace {

TEST(TextureTest, PixelsAreSetAndReadBackTopDown) {
    Texture texture(3, 2);
    EXPECT_EQ(texture.GetPixel(0, 0), Color::Clear());
    texture.SetPixel(2, 1, Color::Red());
    texture.SetPixel(5, 5, Color::Red());  // outside: ignored
    EXPECT_EQ(texture.GetPixel(2, 1), Color::Red());
    const Image rgb = texture.ReadPixels(PixelFormat::RGB24);
    ASSERT_EQ(rgb.pixels.size(), 18u);
    // RGB24 takes three bytes a pixel and rows run from the top: (1 * 3 + 2) * 3 = 15.
    EXPECT_EQ(rgb.pixels[15], 255);  // row 1, column 2, red
    EXPECT_EQ(rgb.pixels[16], 0);

    const uint8_t patch[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Columns 2 and 3 are asked for, but the texture is 3 wide, so the first four patch bytes land
    // at (0 * 3 + 2) * 4 = 8.
    texture.SetPixels(2, 0, 2, 1, patch);  // clipped to one pixel
    EXPECT_EQ(texture.pixels()[8], 1);
    EXPECT_THROW(texture.SetPixels(std::vector<uint8_t>(5)), std::invalid_argument);
    texture.Resize(4, 4);
    EXPECT_EQ(texture.pixels().size(), 64u);
    EXPECT_EQ(texture.GetPixel(2, 1), Color::Clear());
}

TEST(TextureTest, MissingOrBrokenImagesLogAndGiveThePlaceholder) {
    LogCapture log;
    std::shared_ptr<Texture> missing = Texture::Load("/nonexistent/sprite.png");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->name(), "placeholder");
    EXPECT_EQ(missing->GetPixel(0, 0), Color::Magenta());
    EXPECT_EQ(log.Count(LogLevel::Error, "/nonexistent/sprite.png"), 1);

    Texture texture(2, 2);
    texture.Fill(Color::Green());
    EXPECT_FALSE(texture.LoadImage(std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(texture.GetPixel(1, 1), Color::Green());
    // The same log still holds the failed file load, so the broken bytes bring the count to two.
    EXPECT_EQ(log.Count(LogLevel::Error, "cannot load image"), 2);
}

TEST(TextureTest, LoadedImageGivesItsSize) {
    Image image{5, 3, PixelFormat::RGB24, std::vector<uint8_t>(45, 200)};
    Texture texture(1, 1);
    ASSERT_TRUE(texture.LoadImage(ImageCodec::EncodePng(image)));
    EXPECT_EQ(texture.width(), 5);
    EXPECT_EQ(texture.height(), 3);
    EXPECT_EQ(texture.GetPixel(4, 2), Color::FromBytes(200, 200, 200, 255));
}

TEST(TextureIdsTest, IdsAreStableAndFindNothingOnceTheTextureIsGone) {
    auto texture = std::make_shared<Texture>(1, 1);
    const uint64_t id = TextureIds::IdOf(texture);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(TextureIds::IdOf(texture), id);
    EXPECT_EQ(TextureIds::Find(id), texture);
    EXPECT_NE(TextureIds::IdOf(std::make_shared<Texture>(1, 1)), id);
    EXPECT_EQ(TextureIds::IdOf(nullptr), 0u);
    // This was the last owner: an id must not keep its texture alive.
    texture.reset();
    EXPECT_EQ(TextureIds::Find(id), nullptr);
    EXPECT_EQ(TextureIds::Find(0), nullptr);
}

}  // namespace
}  // namespace engine::testing
