/*
 * Builds in code the objects that a collage generator needs: a camera, a canvas bound to it, a
 * layout template and placeholder pictures. Build creates the camera first because the canvas
 * refers to it, then adds the generator to the parent and connects everything. The layout is only
 * registered as a builder function here; its frames and cells come into being each time the
 * generator instantiates the template. Canvas size and cell positions depend on the square export
 * size, so these numbers must change together.
 */
#include "media/collage/CollageRig.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Color.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "media/collage/CollageCameraSettings.h"
#include "media/collage/CollageGenerator.h"
#include "media/collage/CollageGeneratorLayoutExtensions.h"
#include "media/collage/LayoutOrientationExtensions.h"
#include "media/collage/PhotoStripsLayoutContainer.h"
#include "media/collage/Square2X1Layout.h"

namespace Fizzmoor::Common {
namespace {

// Warm party colours: the frame, the background and the two placeholders.
constexpr glm::vec4 kFrame{0.98f, 0.55f, 0.24f, 1.0f};
// Serves as both the layout's background and the camera's clear colour, so an edge the layout does
// not cover shows the same colour.
constexpr glm::vec4 kBackground{1.0f, 0.84f, 0.33f, 1.0f};

// A 16:9 picture of diagonal stripes in two shades.
std::shared_ptr<engine::Texture> StripedPlaceholder(engine::Color base, engine::Color stripe) {
    constexpr int kWidth = 320, kHeight = 180, kStripe = 24;
    auto texture = std::make_shared<engine::Texture>(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        // Pixels with equal x + y share a shade, which makes the stripes diagonal. In row 0, x = 0
        // to 23 gives 0 (base), 24 to 47 gives 1 (stripe), and 48 gives 2, so base again.
        for (int x = 0; x < kWidth; ++x) texture->SetPixel(x, y, ((x + y) / kStripe) % 2 ? stripe : base);
    }
    return texture;
}

// Fills a new template instance: a background, then a frame and a cell for each of two rows, and
// last the layout component that ties the cells together. It runs once per instantiation, so
// changes here affect every later collage.
void BuildSquare2X1Layout(engine::GameObject& root) {
    engine::ui::RectTransform& rect = engine::ui::RectTransform::Of(root);
    rect.SetAnchorMin({0, 0});
    rect.SetAnchorMax({1, 1});
    // With the anchors at opposite corners, a zero size delta makes the root exactly as large as
    // its parent.
    rect.SetSizeDelta({0, 0});
    root.AddComponent<engine::ui::Image>().SetColor(kBackground);
    auto& container = root.AddComponent<PhotoStripsLayoutContainer>();
    for (int i = 0; i < 2; ++i) {
        engine::GameObject& frame = engine::GameObject::Create("Frame " + std::to_string(i), &root);
        engine::ui::RectTransform& frameRect = engine::ui::RectTransform::Of(frame);
        frameRect.SetAnchorMin({0.5f, 1.0f});
        frameRect.SetAnchorMax({0.5f, 1.0f});
        frameRect.SetPivot({0.5f, 1.0f});
        // Twelve more than the cell in each direction leaves a border of 6 on every side, so the
        // frame is 908 by 516.
        frameRect.SetSizeDelta({CollageRig::kCellWidth + 12.0f, CollageRig::kCellHeight + 12.0f});
        // Starts 6 above its cell to centre the border: the frame tops lie 18 and 546 below the
        // canvas top.
        frameRect.SetAnchoredPosition(
            {0.0f, -static_cast<float>(CollageRig::kMargin - 6 + i * (CollageRig::kCellHeight + CollageRig::kMargin))});
        frame.AddComponent<engine::ui::Image>().SetColor(kFrame);

        engine::GameObject& cell = engine::GameObject::Create("Cell " + std::to_string(i), &root);
        engine::ui::RectTransform& cellRect = engine::ui::RectTransform::Of(cell);
        cellRect.SetAnchorMin({0.5f, 1.0f});
        cellRect.SetAnchorMax({0.5f, 1.0f});
        cellRect.SetPivot({0.5f, 1.0f});
        cellRect.SetSizeDelta({static_cast<float>(CollageRig::kCellWidth), static_cast<float>(CollageRig::kCellHeight)});
        // Each row advances by 504 + 24 = 528, so the cells span 24 to 528 and 552 to 1056. The
        // last margin ends at 1080, the full canvas height; a larger cell or margin would overflow
        // it.
        cellRect.SetAnchoredPosition(
            {0.0f, -static_cast<float>(CollageRig::kMargin + i * (CollageRig::kCellHeight + CollageRig::kMargin))});
        // The order of insertion decides which cell is filled first, here the upper one.
        container.imageCells.push_back(&cell.AddComponent<engine::ui::RawImage>());
    }
    // Without this link the layout finds no cells and would capture only the background and
    // frames.
    root.AddComponent<Square2X1Layout>().layoutContainer = &container;
}

}  // namespace

CollageGenerator& CollageRig::Build(engine::GameObject& parent) {
    const auto [width, height] = CollageGeneratorLayoutExtensions::GetExportDimension(LayoutOrientation::Square);

    engine::GameObject& cameraObject = engine::GameObject::Create("CollageCamera", &parent);
    cameraObject.AddComponent<CollageCameraSettings>();
    auto& camera = cameraObject.AddComponent<engine::Camera>();
    camera.orthographic = true;
    // A starting value; each capture sets the size again from its layout's orientation.
    camera.orthographicSize = static_cast<float>(LayoutOrientationExtensions::GetCameraDepth(LayoutOrientation::Square));
    camera.cullingMask = 0;  // the canvas only
    camera.backgroundColor = engine::Color(kBackground.r, kBackground.g, kBackground.b, 1.0f);
    // Enabled, so that its canvas is drawn through it and never as a screen overlay; between
    // captures it draws into a single pixel.
    camera.targetTexture = std::make_shared<engine::RenderTexture>(1, 1);

    engine::GameObject& canvasObject = engine::GameObject::Create("SquareCanvas", &parent);
    auto& canvas = canvasObject.AddComponent<engine::ui::Canvas>();
    canvas.SetRenderMode(engine::ui::UiRenderMode::ScreenSpaceCamera);
    canvas.SetWorldCamera(&cameraObject);
    // Matching the export size makes one canvas unit one pixel of the finished picture.
    canvas.SetTargetSize(glm::vec2(static_cast<float>(width), static_cast<float>(height)));
    canvasObject.SetActive(false);

    auto& generator = parent.AddComponent<CollageGenerator>();
    generator.collageCamera = &camera;
    generator.squareCanvas = &canvasObject;
    generator.square2X1LayoutTemplate = engine::Prefab{"Square2X1Layout", &BuildSquare2X1Layout};
    // Order matters: the first placeholder goes to the first cell left without an image.
    generator.placeholderTextures = {
        StripedPlaceholder(engine::Color(0.55f, 0.80f, 0.95f), engine::Color(0.65f, 0.86f, 0.98f)),
        StripedPlaceholder(engine::Color(0.70f, 0.88f, 0.55f), engine::Color(0.78f, 0.93f, 0.64f)),
    };
    return generator;
}

}  // namespace Fizzmoor::Common
