/*
 * Builds complete costume pieces in code, with pictures made of simple coloured shapes instead of
 * image files. Build creates the object tree and the body, has Draw fill the picture for the
 * requested part, then fills the component's settings from DefaultConfig. All drawing measures are
 * in inches around the picture's origin and become world units in the small shape helpers. Sorting
 * orders decide what covers what, both within a piece and between pieces.
 */
#include "buildingblocks/costumes/CostumeArt.h"

#include "engine/core/GameObject.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/render/ShapeRenderer.h"

#include <cmath>
#include <vector>

namespace Fizzmoor::Common {

namespace {

using Part = CostumeComponent::Part;
using engine::Color;
using engine::GameObject;
using engine::ShapeKind;
using engine::ShapeRenderer;

// Multiply a measure by this exactly once: Shape converts the centre, while Rect, Circle and
// Polygon convert their own sizes.
constexpr float kInch = CostumeArt::kUnitsPerInch;
// Pieces draw above the pose drawing; the cape behind everything of the player.
constexpr int kPieceOrder = 20;
// The cape's shapes use 5 and 6, well under the 20 at which the other pieces start.
constexpr int kCapeOrder = 5;

// Alpha is left unscaled, so a darker shade is no more transparent than its source.
Color Darker(Color c, float factor) { return {c.r * factor, c.g * factor, c.b * factor, c.a}; }

// Each shape gets its own child object, placed relative to the picture. The returned renderer
// still lacks its dimensions, which the caller sets according to the kind.
ShapeRenderer& Shape(GameObject& picture, ShapeKind kind, Color color, glm::vec2 centerInches, int order) {
    GameObject& object = GameObject::Create("Shape", &picture);
    object.transform().SetLocalPosition({centerInches * kInch, 0.0f});
    ShapeRenderer& shape = object.AddComponent<ShapeRenderer>();
    shape.shape = kind;
    shape.color = color;
    shape.sortingOrder = order;
    return shape;
}

void Rect(GameObject& picture, Color color, glm::vec2 center, glm::vec2 sizeInches, int order = kPieceOrder) {
    Shape(picture, ShapeKind::Rectangle, color, center, order).size = sizeInches * kInch;
}

void Circle(GameObject& picture, Color color, glm::vec2 center, float radiusInches, int order = kPieceOrder) {
    Shape(picture, ShapeKind::Circle, color, center, order).radius = radiusInches * kInch;
}

// The points are taken by value, so they can be scaled in place and moved on. They are already
// relative to the picture, hence the zero centre.
void Polygon(GameObject& picture, Color color, std::vector<glm::vec2> inches, int order = kPieceOrder) {
    for (glm::vec2& point : inches) point *= kInch;
    Shape(picture, ShapeKind::Polygon, color, {0.0f, 0.0f}, order).points = std::move(inches);
}

// A half disc standing on its flat side, `width` inches wide.
std::vector<glm::vec2> Dome(float width) {
    std::vector<glm::vec2> points;
    const int segments = 16;
    // Both ends are included, giving 17 points for 16 segments. A width of 5 runs from (2.5, 0)
    // over (0, 2.5) to (-2.5, 0), and the closing edge forms the flat side.
    for (int i = 0; i <= segments; ++i) {
        const float angle = 3.14159265f * static_cast<float>(i) / segments;
        points.push_back({std::cos(angle) * width / 2.0f, std::sin(angle) * width / 2.0f});
    }
    return points;
}

// Details get a higher order than the shape they lie on, so layering rests on these numbers and
// not on the order of the calls.
void Draw(GameObject& picture, Part part, Color color) {
    const Color dark{0.12f, 0.12f, 0.16f, 1.0f};
    const Color white{0.96f, 0.96f, 0.96f, 1.0f};
    switch (part) {
        case Part::Hat: {  // a party cone with stripes and a pompom
            Polygon(picture, color, {{-3.2f, 0.0f}, {3.2f, 0.0f}, {0.0f, 8.5f}});
            // At height 2.1 the cone reaches about 2.4 to each side, so corners at 2.35 keep the
            // stripe just inside. Changing the cone means working out the stripes again.
            Polygon(picture, white, {{-2.35f, 2.1f}, {2.35f, 2.1f}, {1.95f, 3.15f}, {-1.95f, 3.15f}}, kPieceOrder + 1);
            Polygon(picture, white, {{-1.25f, 5.2f}, {1.25f, 5.2f}, {0.85f, 6.25f}, {-0.85f, 6.25f}}, kPieceOrder + 1);
            Rect(picture, Darker(color, 0.6f), {0.0f, 0.0f}, {6.8f, 0.7f}, kPieceOrder + 1);
            Circle(picture, white, {0.0f, 8.6f}, 1.0f, kPieceOrder + 2);
            break;
        }
        case Part::Goggles:  // strap, rims, lenses
            Rect(picture, color, {0.0f, 0.0f}, {7.5f, 0.6f});
            // Both eyes use the same orders, rising from rim to lens to shine, and the shine sits
            // up and to the left in each.
            for (float x : {-1.45f, 1.45f}) {
                Circle(picture, dark, {x, 0.0f}, 1.35f, kPieceOrder + 1);
                Circle(picture, {0.55f, 0.85f, 0.95f, 1.0f}, {x, 0.0f}, 1.0f, kPieceOrder + 2);
                Circle(picture, white, {x - 0.35f, 0.35f}, 0.25f, kPieceOrder + 3);
            }
            Rect(picture, dark, {0.0f, 0.1f}, {0.8f, 0.4f}, kPieceOrder + 1);
            break;
        case Part::Nose:  // a clown nose with a shine
            // Starts above the goggles' highest order, kPieceOrder + 3, so the nose stays in front
            // when both are worn.
            Circle(picture, {0.90f, 0.08f, 0.10f, 1.0f}, {0.0f, 0.0f}, 1.0f, kPieceOrder + 4);
            Circle(picture, white, {-0.35f, 0.35f}, 0.25f, kPieceOrder + 5);
            break;
        case Part::LeftHandGlove:
        case Part::RightHandGlove: {  // a boxing glove: fist, thumb, cuff
            // Mirrors only the thumb: it sits at x = 1.6 on the left glove and at -1.6 on the
            // right.
            const float side = part == Part::LeftHandGlove ? 1.0f : -1.0f;
            Circle(picture, color, {0.0f, 0.0f}, 2.0f);
            Circle(picture, Darker(color, 0.8f), {1.6f * side, -0.4f}, 0.9f, kPieceOrder + 1);
            Rect(picture, white, {0.0f, -2.2f}, {2.8f, 1.0f}, kPieceOrder + 1);
            break;
        }
        case Part::LeftKneePad:
        case Part::RightKneePad:  // a pad with a stripe
            Rect(picture, Darker(color, 0.7f), {0.0f, 0.0f}, {3.6f, 3.2f});
            Rect(picture, white, {0.0f, 0.0f}, {3.6f, 0.8f}, kPieceOrder + 1);
            break;
        case Part::LeftShoulderPad:
        case Part::RightShoulderPad:  // a rounded pad with a rim
            // The dome and the rim below it share the width of 5, so they must be changed
            // together.
            Polygon(picture, Darker(color, 0.75f), Dome(5.0f));
            Rect(picture, dark, {0.0f, 0.15f}, {5.0f, 0.3f}, kPieceOrder + 1);
            break;
        case Part::Chest: {  // a cape hanging from the shoulders, with a star
            Color cape = color;
            // Only the cloth is see-through; the band below is made from the original colour and
            // keeps its alpha.
            cape.a = 0.85f;
            Polygon(picture, cape, {{-6.0f, 12.0f}, {6.0f, 12.0f}, {9.0f, -12.0f}, {-9.0f, -12.0f}}, kCapeOrder);
            Rect(picture, Darker(color, 0.6f), {0.0f, 12.0f}, {12.5f, 1.2f}, kCapeOrder + 1);
            std::vector<glm::vec2> star;
            for (int i = 0; i < 10; ++i) {
                // Ten points lie 36 degrees apart, starting at the top. Even ones use the outer
                // radius and odd ones the inner, so the first is at (0, 10.2) around a centre at
                // height 8.
                const float angle = 3.14159265f / 2.0f + 3.14159265f * static_cast<float>(i) / 5.0f;
                const float radius = i % 2 == 0 ? 2.2f : 0.9f;
                star.push_back({std::cos(angle) * radius, 8.0f + std::sin(angle) * radius});
            }
            Polygon(picture, white, std::move(star), kCapeOrder + 1);
            break;
        }
        case Part::Hips:  // a belt with a buckle
            Rect(picture, {0.55f, 0.33f, 0.14f, 1.0f}, {0.0f, 0.0f}, {12.0f, 1.8f});
            Rect(picture, color, {0.0f, 0.0f}, {2.6f, 2.4f}, kPieceOrder + 1);
            // Painting the belt's colour over the middle of the plate leaves a frame 0.6 inches
            // wide on each side, which reads as a buckle.
            Rect(picture, {0.55f, 0.33f, 0.14f, 1.0f}, {0.0f, 0.0f}, {1.4f, 1.2f}, kPieceOrder + 2);
            break;
    }
}

// Values are inches above the tracked point, negative for below. The cape spans -12 to 12 around
// its origin, so at -11 its upper edge lies 1 inch above that point.
float OffsetInches(Part part) {
    switch (part) {
        case Part::Hat: return 4.0f;
        case Part::Goggles: return 1.0f;
        case Part::Chest: return -11.0f;  // the cape's middle hangs below the chest
        case Part::LeftShoulderPad:
        case Part::RightShoulderPad: return 0.3f;
        default: return 0.0f;
    }
}

}  // namespace

// Any agent other than PlayerTwo gets the first player's yellow.
Color CostumeArt::PlayerColor(Agent player) {
    return player == Agent::PlayerTwo ? Color(217 / 255.0f, 17 / 255.0f, 245 / 255.0f, 1.0f)
                                      : Color(232 / 255.0f, 245 / 255.0f, 17 / 255.0f, 1.0f);
}

const char* CostumeArt::PartName(Part part) {
    // Indexed by the numeric value of Part, so the order must follow that enum, and a new part
    // needs a name here and a higher bound below.
    static const char* const names[] = {"Hat",          "Goggles",          "LeftHandGlove", "RightHandGlove",
                                        "LeftKneePad",  "RightKneePad",     "LeftShoulderPad", "RightShoulderPad",
                                        "Chest",        "Nose",             "Hips"};
    const int index = static_cast<int>(part);
    return index >= 0 && index < 11 ? names[index] : "Unknown";
}

std::shared_ptr<BaseCostumeConfig> CostumeArt::DefaultConfig(Part part) {
    auto config = std::make_shared<BaseCostumeConfig>();
    // The scale is 2 at the closest distance and 0.2 at 0.9, with the same 0.2 at the far end.
    config->expectedPpiScaling = ScalingCurve({{0.0f, 2.0f}, {0.9f, 0.2f}, {1.0f, 0.2f}});
    config->offsetInches = OffsetInches(part);
    return config;
}

// The tree is root, Rotation, Picture, then the shapes. Body and component sit on the root, so the
// picture can be turned or scaled without touching the body. The name joins part and player, as in
// CostumeHat2.
CostumeComponent& CostumeArt::Build(GameObject* parent, Part part, Agent player) {
    const std::string name = std::string("Costume") + PartName(part) + (player == Agent::PlayerTwo ? "2" : "1");
    GameObject& root = GameObject::Create(name, parent);
    engine::Rigidbody2D& body = root.AddComponent<engine::Rigidbody2D>();
    // Without this the piece would fall under gravity.
    body.SetGravityScale(0.0f);
    GameObject& rotation = GameObject::Create("Rotation", &root);
    GameObject& picture = GameObject::Create("Picture", &rotation);
    Draw(picture, part, PlayerColor(player));

    CostumeComponent& costume = root.AddComponent<CostumeComponent>();
    costume.costumePart = part;
    costume.rotationContainer = &rotation;
    costume.costumeRenderer = &picture;
    std::shared_ptr<BaseCostumeConfig> config = DefaultConfig(part);
    // Each slot wants its own config type while DefaultConfig returns the base. T is deduced from
    // the slot, a new T is made, and the assignment through the base reference copies the shared
    // settings into it.
    auto copy = [&config]<class T>(std::shared_ptr<const T>& slot) {
        auto typed = std::make_shared<T>();
        static_cast<BaseCostumeConfig&>(*typed) = *config;
        slot = typed;
    };
    // All eight slots receive this part's values, so the hat slot of a pair of goggles also holds
    // the goggles' offset of 1.
    copy(costume.hatConfig);
    copy(costume.gogglesConfig);
    copy(costume.glovesConfig);
    copy(costume.kneePadsConfig);
    copy(costume.shoulderPadsConfig);
    copy(costume.chestConfig);
    copy(costume.noseConfig);
    copy(costume.hipsConfig);
    // Called last, once the part, the containers and the configs are in place.
    costume.SetPlayer(player);
    return costume;
}

}  // namespace Fizzmoor::Common
