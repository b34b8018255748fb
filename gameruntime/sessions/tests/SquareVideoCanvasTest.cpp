/*
 * Checks which watermark picture a new canvas puts into its image: the selected language's, the
 * English one when that is missing, and none, with a log line, when the canvas has no pictures.
 * Build loads a fresh scene each time with the English picture and, on request, the Japanese one.
 * The fields are filled after AddComponent but inside the load callback, and the result is read
 * once LoadScene has returned.
 */
#include "gameruntime/sessions/SquareVideoCanvas.h"

#include "engine/core/GameObject.h"
#include "engine/localization/Locale.h"
#include "engine/testing/TestEngine.h"
#include "foundation/localisation/LocalizationExtensions.h"

#include <gtest/gtest.h>

#include <memory>

namespace Fizzmoor::Common {
namespace {

std::shared_ptr<const engine::ui::Sprite> Picture(const char* name) {
    auto sprite = std::make_shared<engine::ui::Sprite>();
    sprite->name = name;
    return sprite;
}

class SquareVideoCanvasTest : public ::testing::Test {
protected:
    engine::ui::Image* Build(bool withJapanese) {
        engine::ui::Image* image = nullptr;
        engine.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& object = scene.CreateGameObject("SquareVideoCanvas");
            auto& canvas = object.AddComponent<SquareVideoCanvas>();
            image = &scene.CreateGameObject("Watermark", &object).AddComponent<engine::ui::Image>();
            canvas.watermarkSpriteContainer = image;
            canvas.localizedWatermarkSprite["en"] = english;
            if (withJapanese) canvas.localizedWatermarkSprite["ja"] = japanese;
        });
        return image;
    }

    engine::testing::TestEngine engine;
    std::shared_ptr<const engine::ui::Sprite> english = Picture("watermark_en");
    std::shared_ptr<const engine::ui::Sprite> japanese = Picture("watermark_ja");
};

TEST_F(SquareVideoCanvasTest, TheWatermarkFollowsTheSelectedLanguageAtCreation) {
    // The localization system is shared beyond this test, so the former locale is kept and put
    // back at the end.
    engine::LocalizationSystem& system = LocalizationExtensions::system();
    const engine::Locale before = system.SelectedLocale();
    system.SetSelectedLocale(engine::Locale::CreateLocale("ja"));
    ASSERT_EQ(system.SelectedLocale().Code(), "ja");
    EXPECT_EQ(Build(true)->sprite(), japanese);
    // Japanese is still selected for this second scene, which has only the English picture.
    EXPECT_EQ(Build(false)->sprite(), english) << "English when the language has no picture";
    system.SetSelectedLocale(before);
}

TEST_F(SquareVideoCanvasTest, NoPictureAtAllIsLogged) {
    engine::ui::Image* image = nullptr;
    engine.LoadScene([&](engine::Scene& scene) {
        engine::GameObject& object = scene.CreateGameObject("SquareVideoCanvas");
        auto& canvas = object.AddComponent<SquareVideoCanvas>();
        // The image sits on the canvas's own object here, not on a child.
        image = &object.AddComponent<engine::ui::Image>();
        canvas.watermarkSpriteContainer = image;
    });
    EXPECT_EQ(image->sprite(), nullptr);
    EXPECT_TRUE(engine.log().Contains("SquareVideoCanvas: no watermark picture"));
}

}  // namespace
}  // namespace Fizzmoor::Common
