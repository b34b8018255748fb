/*
 * Draws a game's picture out of plain rounded rectangles, so no image files are needed. Tables
 * give the shapes in a 100-unit box, and a switch maps a game id to its table; an id without one
 * yields null, and the caller has to show something else. Drawing creates one root object for the
 * picture and then one child per shape in table order, scaled to the requested size. Tones become
 * colours at that point, because the dark tone depends on the game's colour.
 */
#include "landing/gallery/GameEmblemArt.h"

#include "engine/core/Transform.h"
#include "engine/ui/ProceduralImage.h"
#include "engine/ui/RectTransform.h"

#include <vector>

namespace Fizzmoor::Common {
namespace {

using engine::GameObject;

// One piece of a picture in a 100 x 100 box centred on it: white, dark or accent, filled or an
// outline of `border` units.
enum class Tone { Light, Dark, Accent };
// The tables fill these fields by position, so reordering them would silently change the pictures.
// Positions count from the centre of the box with y upwards. A row may stop early: without a
// radius the corners are square, and without a border the shape is filled.
struct Shape {
    glm::vec2 size;
    glm::vec2 position;
    float rotation = 0.0f;  // degrees, counter-clockwise
    Tone tone = Tone::Light;
    float radius = 0.0f;
    float border = 0.0f;
};
struct Picture {
    // Goes on the root object, so the shapes turn together and their own positions can be written
    // as if the picture stood upright.
    float rotation = 0.0f;  // of the whole picture
    std::vector<Shape> shapes;
};

// Light and accent are the same for all games; the dark tone is worked out from the game's colour
// in ToneColour.
constexpr glm::vec4 kLight{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 kAccent{1.0f, 0.75f, 0.20f, 1.0f};

// What each game is about, in a few shapes.
const Picture* PictureOf(GameId id) {
    using T = Tone;
    // The tables are built on the first call, whatever the id, and live until the program ends, so
    // the returned pointers stay valid. Shapes are listed back to front. Here the last two share
    // the angle -40, which keeps the bar square to its handle; change both together.
    static const Picture iceBlocks{0.0f,
                                   {{{44, 44}, {-16, -18}, 0, T::Light, 8},
                                    {{40, 40}, {22, -20}, 8, T::Light, 8},
                                    {{4, 26}, {-14, -16}, 30, T::Dark, 2},
                                    {{10, 50}, {20, 22}, -40, T::Dark, 5},
                                    {{38, 10}, {34, 38}, -40, T::Accent, 5}}};
    // The egg's bottom is at 16 - 27 = -11 and the basket's rim at -28 + 13 = -15, so a gap of 4
    // units shows it still falling.
    static const Picture eggAndBasket{0.0f,
                                      {{{40, 54}, {0, 16}, 0, T::Light, 20},
                                       {{76, 26}, {0, -28}, 0, T::Dark, 10},
                                       {{76, 6}, {0, -18}, 0, T::Accent, 3}}};
    // The nest is listed after the two eggs so that it covers their lower parts: its top is at
    // -13, while the eggs reach from -24 to 0.
    static const Picture nestAndJunk{0.0f,
                                     {{{18, 24}, {-12, -12}, 0, T::Light, 9},
                                      {{18, 24}, {10, -12}, 0, T::Light, 9},
                                      {{80, 26}, {0, -26}, 0, T::Dark, 13},
                                      {{22, 22}, {26, 28}, 20, T::Accent, 4},
                                      {{18, 5}, {-2, 36}, 0, T::Light, 2},
                                      {{12, 5}, {2, 24}, 0, T::Light, 2}}};
    // A radius of 18, half the height, makes the body a capsule. The tail is a square turned by 45
    // degrees whose right corner lies under the body, so no gap shows.
    static const Picture fish{10.0f,
                              {{{64, 36}, {6, 0}, 0, T::Light, 18},
                               {{26, 26}, {-30, 0}, 45, T::Light, 4},
                               {{9, 9}, {24, 5}, 0, T::Dark, 4},
                               {{12, 4}, {28, -8}, 0, T::Dark, 2}}};
    // Handle and head share the angle -35 and so stay at right angles. The nail's shaft ends at
    // -15 and its head starts at -17.5, so the two join.
    static const Picture hammerAndNail{0.0f,
                                       {{{12, 62}, {-10, 4}, -35, T::Light, 6},
                                        {{58, 22}, {8, 28}, -35, T::Light, 6},
                                        {{8, 30}, {30, -30}, 0, T::Dark, 3},
                                        {{26, 7}, {30, -14}, 0, T::Dark, 3}}};
    // Drawn upright and then leaned 30 degrees to the right as a whole. The flame's top at -23
    // overlaps the body's bottom at -24 by one unit.
    static const Picture rocket{-30.0f,
                                {{{30, 64}, {0, 8}, 0, T::Light, 15},
                                 {{14, 14}, {0, 18}, 0, T::Dark, 7},
                                 {{14, 22}, {-18, -16}, 0, T::Light, 4},
                                 {{14, 22}, {18, -16}, 0, T::Light, 4},
                                 {{16, 22}, {0, -34}, 0, T::Accent, 8}}};
    // The strokes at the sides mirror each other in x and in angle, and the outer pair is shorter,
    // so they read as shaking.
    static const Picture shaker{0.0f,
                                {{{24, 24}, {0, 28}, 0, T::Light, 12},
                                 {{32, 42}, {0, -6}, 0, T::Light, 15},
                                 {{6, 26}, {-30, -2}, 15, T::Accent, 3},
                                 {{6, 18}, {-41, 0}, 15, T::Accent, 3},
                                 {{6, 26}, {30, -2}, -15, T::Accent, 3},
                                 {{6, 18}, {41, 0}, -15, T::Accent, 3}}};
    // A board with a hole and the patch going over it.
    static const Picture patch{0.0f,
                               {{{76, 52}, {0, 0}, 0, T::Light, 8},
                                {{24, 24}, {-14, 4}, 0, T::Dark, 12},
                                {{30, 30}, {18, -8}, 15, T::Accent, 5},
                                {{4, 4}, {18, -8}, 15, T::Dark, 2}}};
    // Lamps 22 wide stand 25 apart, leaving 3 units between them. The middle one has a border of 4
    // and is therefore a hollow ring.
    static const Picture trafficLight{0.0f,
                                      {{{38, 84}, {0, 0}, 0, T::Dark, 12},
                                       {{22, 22}, {0, 25}, 0, T::Accent, 11},
                                       {{22, 22}, {0, 0}, 0, T::Light, 11, 4},
                                       {{22, 22}, {0, -25}, 0, T::Light, 11}}};
    // A 44-unit square turned by 45 degrees becomes a diamond about 62 units tall, which gives the
    // flame its tip; the radius softens the corners.
    static const Picture flameAndDrop{0.0f,
                                      {{{44, 44}, {-6, -12}, 45, T::Accent, 12},
                                       {{22, 22}, {-6, -16}, 45, T::Light, 6},
                                       {{18, 18}, {26, 26}, 45, T::Light, 9},
                                       {{10, 10}, {30, 34}, 0, T::Light, 5}}};
    // The dark shape is slightly larger and sits lower than the light one above it, so it shows
    // below as the puck's thickness.
    static const Picture puckAndMallet{0.0f,
                                       {{{60, 22}, {-6, -20}, 0, T::Dark, 11},
                                        {{56, 16}, {-6, -16}, 0, T::Light, 8},
                                        {{36, 36}, {14, 14}, 0, T::Accent, 18},
                                        {{14, 22}, {14, 30}, 0, T::Light, 7}}};
    // Three seams cross at the centre, 60 degrees apart. The outline comes last so that it covers
    // their ends.
    static const Picture ball{0.0f,
                              {{{64, 64}, {0, 0}, 0, T::Light, 32},
                               {{5, 64}, {0, 0}, 0, T::Dark, 2},
                               {{5, 60}, {0, 0}, 60, T::Dark, 2},
                               {{5, 60}, {0, 0}, -60, T::Dark, 2},
                               {{64, 64}, {0, 0}, 0, T::Dark, 32, 4}}};
    // The dark ring marks the cut end: the log's right end lies at about (-2 + 38 cos 12, -16 - 38
    // sin 12) = (35, -24), next to the ring's centre. Moving or turning the log means moving the
    // ring too.
    static const Picture logAndAxe{0.0f,
                                   {{{76, 28}, {-2, -16}, -12, T::Light, 14},
                                    {{22, 22}, {34, -24}, -12, T::Dark, 11, 5},
                                    {{8, 50}, {12, 18}, 35, T::Dark, 4},
                                    {{26, 20}, {-4, 38}, 35, T::Accent, 6}}};
    // The face covers the middle of the mane and sits 2 units low, which leaves 16 units of mane
    // above it and 12 below.
    static const Picture lion{0.0f,
                              {{{76, 76}, {0, 0}, 0, T::Accent, 38},
                               {{48, 48}, {0, -2}, 0, T::Light, 24},
                               {{8, 8}, {-10, 4}, 0, T::Dark, 4},
                               {{8, 8}, {10, 4}, 0, T::Dark, 4},
                               {{14, 8}, {0, -8}, 0, T::Dark, 4}}};
    // Arm and cup share the angle 25. The arm's upper end is at about (34, 14), where the cup
    // sits, with the ball above it.
    static const Picture catapult{0.0f,
                                  {{{60, 12}, {0, -32}, 0, T::Dark, 6},
                                   {{10, 30}, {0, -20}, 0, T::Dark, 4},
                                   {{74, 8}, {0, -2}, 25, T::Light, 4},
                                   {{20, 12}, {32, 16}, 25, T::Light, 5},
                                   {{18, 18}, {34, 32}, 0, T::Accent, 9}}};
    // The mast spans 7 to 19, so it overlaps both the cabin's top at 9 and the rotor's lower edge
    // at 17.
    static const Picture helicopter{0.0f,
                                    {{{50, 30}, {4, -6}, 0, T::Light, 15},
                                     {{34, 8}, {-30, -2}, 0, T::Light, 4},
                                     {{80, 6}, {4, 20}, 0, T::Dark, 3},
                                     {{6, 12}, {4, 13}, 0, T::Dark, 3},
                                     {{46, 5}, {4, -28}, 0, T::Dark, 2},
                                     {{14, 12}, {16, -2}, 0, T::Accent, 6}}};
    // Body, neck and cap overlap by 1 and 2 units (12 against 11, 29 against 27), so no seam opens
    // when the whole picture is tilted.
    static const Picture bottle{-12.0f,
                                {{{32, 52}, {0, -14}, 0, T::Light, 10},
                                 {{14, 18}, {0, 20}, 0, T::Light, 4},
                                 {{20, 8}, {0, 31}, 0, T::Accent, 3},
                                 {{8, 8}, {-12, 44}, 0, T::Accent, 4},
                                 {{8, 8}, {12, 44}, 0, T::Accent, 4},
                                 {{32, 8}, {0, -10}, 0, T::Dark, 3}}};
    // The ears are turned squares listed before the head, which hides their lower halves; their
    // tips reach about 36, some 15 units above the head's top at 21.
    static const Picture cat{0.0f,
                             {{{22, 22}, {-18, 20}, 45, T::Light, 4},
                              {{22, 22}, {18, 20}, 45, T::Light, 4},
                              {{62, 50}, {0, -4}, 0, T::Light, 24},
                              {{8, 10}, {-11, 0}, 0, T::Dark, 4},
                              {{8, 10}, {11, 0}, 0, T::Dark, 4},
                              {{10, 6}, {0, -10}, 0, T::Accent, 3}}};
    // The accent card lies over the light one, so it has to come later; the dark mark belongs to
    // the accent card and shares its x of 14.
    static const Picture twoCards{0.0f,
                                  {{{42, 58}, {-12, 0}, -12, T::Light, 8},
                                   {{42, 58}, {14, 0}, 12, T::Accent, 8},
                                   {{14, 14}, {14, 12}, 0, T::Dark, 7},
                                   {{8, 22}, {14, -6}, 0, T::Dark, 4}}};
    // Two equal squares on one centre, one of them turned by 45 degrees, make an eight-pointed
    // star. It sits at the wand's upper end, about (13, 17).
    static const Picture wand{0.0f,
                              {{{8, 66}, {-8, -8}, -40, T::Dark, 4},
                               {{24, 24}, {16, 20}, 0, T::Accent, 4},
                               {{24, 24}, {16, 20}, 45, T::Accent, 4},
                               {{8, 8}, {-22, 30}, 45, T::Light, 2},
                               {{6, 6}, {34, -6}, 45, T::Light, 2}}};
    // The discs must go from large to small, since each one covers the middle of the one before;
    // radii 36, 25 and 14 leave rings 11 units wide.
    static const Picture target{0.0f,
                                {{{72, 72}, {0, 0}, 0, T::Light, 36},
                                 {{50, 50}, {0, 0}, 0, T::Accent, 25},
                                 {{28, 28}, {0, 0}, 0, T::Light, 14},
                                 {{12, 12}, {0, 0}, 0, T::Dark, 6},
                                 {{6, 56}, {14, 14}, -45, T::Dark, 3}}};
    // Blocks 18 high stand 20 apart and narrow from 60 to 44. The small opposite shifts and tilts
    // of the upper two make the pile look unsteady.
    static const Picture stack{0.0f,
                               {{{60, 18}, {0, -30}, 0, T::Light, 8},
                                {{52, 18}, {2, -10}, 4, T::Accent, 8},
                                {{44, 18}, {-2, 10}, -4, T::Light, 8},
                                {{12, 12}, {-12, 22}, 45, T::Light, 2},
                                {{12, 12}, {8, 22}, 45, T::Light, 2}}};
    // The small dot is a highlight inside the big ring: it lies 12.8 units from the ring's centre,
    // and with its radius of 4 it just stays within the inner edge at 17.
    static const Picture bubbles{0.0f,
                                 {{{44, 44}, {-12, 8}, 0, T::Light, 22, 5},
                                  {{26, 26}, {22, -16}, 0, T::Light, 13, 4},
                                  {{16, 16}, {24, 22}, 0, T::Accent, 8},
                                  {{8, 8}, {-20, 18}, 0, T::Light, 4}}};
    // The cut is 88 units long against a cube diagonal of about 65, so it sticks out on both
    // sides.
    static const Picture slicedCube{0.0f,
                                    {{{46, 46}, {0, 0}, 15, T::Light, 6},
                                     {{20, 20}, {-4, 4}, 15, T::Dark, 4},
                                     {{88, 6}, {0, 0}, -35, T::Accent, 3}}};
    // The stem starts at 14, below the fruit's top at 18, so the two stay joined.
    static const Picture apple{0.0f,
                               {{{56, 52}, {0, -8}, 0, T::Accent, 26},
                                {{6, 16}, {0, 22}, 0, T::Dark, 3},
                                {{18, 10}, {12, 26}, 30, T::Light, 5},
                                {{10, 14}, {-12, 0}, 0, T::Light, 5}}};
    // The opposite angles spread the prongs: their lower ends lie at about x = -22 and 22, an open
    // claw above the ball.
    static const Picture claw{0.0f,
                              {{{6, 30}, {0, 34}, 0, T::Dark, 3},
                               {{34, 12}, {0, 16}, 0, T::Light, 5},
                               {{8, 28}, {-16, 0}, -25, T::Light, 4},
                               {{8, 28}, {16, 0}, 25, T::Light, 4},
                               {{22, 22}, {0, -28}, 0, T::Accent, 11}}};
    // Handle, blade and grip share the angle 30. The handle's upper end comes out at about (-25,
    // 38), where the grip is placed, so a new angle needs new positions as well.
    static const Picture shovel{0.0f,
                                {{{64, 18}, {0, -36}, 0, T::Dark, 9},
                                 {{8, 52}, {-12, 16}, 30, T::Light, 4},
                                 {{32, 34}, {10, -14}, 30, T::Light, 10},
                                 {{14, 8}, {-26, 38}, 30, T::Accent, 4}}};
    // The neck has the body's tone and begins about 26 units from its centre, inside the radius of
    // 28, so the two merge into one outline.
    static const Picture bomb{0.0f,
                              {{{56, 56}, {-4, -8}, 0, T::Dark, 28},
                               {{14, 14}, {14, 20}, 40, T::Dark, 3},
                               {{6, 18}, {20, 30}, -30, T::Light, 3},
                               {{14, 14}, {26, 40}, 45, T::Accent, 3},
                               {{12, 12}, {-16, 4}, 0, T::Light, 6}}};
    // The slope and the ears come before the head, which hides the lowest 9 units of the ears
    // (they start at 9, the head ends at 18).
    static const Picture bunny{0.0f,
                               {{{92, 8}, {0, -30}, 20, T::Dark, 4},
                                {{12, 34}, {-8, 26}, 8, T::Light, 6},
                                {{12, 34}, {8, 26}, -8, T::Light, 6},
                                {{40, 36}, {0, 0}, 0, T::Light, 18},
                                {{6, 6}, {-8, 4}, 0, T::Dark, 3},
                                {{6, 6}, {8, 4}, 0, T::Dark, 3}}};
    // The meta games.
    static const Picture stopwatch{0.0f,
                                   {{{70, 70}, {0, -6}, 0, T::Light, 35, 8},
                                    {{16, 12}, {0, 36}, 0, T::Light, 4},
                                    {{6, 30}, {0, 4}, 0, T::Accent, 3},
                                    {{6, 22}, {8, -12}, 60, T::Light, 3},
                                    {{10, 10}, {0, -6}, 0, T::Light, 5}}};
    // The handles are rings listed before the cup, so the cup hides their inner sides: the left
    // ring reaches to -15, while the cup starts at -24.
    static const Picture trophy{0.0f,
                                {{{22, 22}, {-26, 18}, 0, T::Light, 11, 5},
                                 {{22, 22}, {26, 18}, 0, T::Light, 11, 5},
                                 {{48, 42}, {0, 14}, 0, T::Light, 18},
                                 {{10, 20}, {0, -14}, 0, T::Light, 3},
                                 {{42, 12}, {0, -28}, 0, T::Light, 4},
                                 {{14, 14}, {0, 16}, 45, T::Accent, 2}}};
    // Tiles of 34 units centred 20 from the middle leave a gap of 6; equal tones sit on the
    // diagonals.
    static const Picture grid{0.0f,
                              {{{34, 34}, {-20, 20}, 0, T::Light, 8},
                               {{34, 34}, {20, 20}, 0, T::Accent, 8},
                               {{34, 34}, {-20, -20}, 0, T::Accent, 8},
                               {{34, 34}, {20, -20}, 0, T::Light, 8}}};
    // The header covers the top of the page and rises 4 units above it (25 against 21).
    static const Picture calendar{0.0f,
                                  {{{66, 58}, {0, -8}, 0, T::Light, 8},
                                   {{66, 18}, {0, 16}, 0, T::Accent, 6},
                                   {{6, 16}, {-18, 26}, 0, T::Dark, 3},
                                   {{6, 16}, {18, 26}, 0, T::Dark, 3},
                                   {{18, 18}, {0, -14}, 45, T::Accent, 3}}};
    // The ribbon is listed after box and lid so that it crosses both; it runs from -35 to 23, a
    // little past them at either end.
    static const Picture gift{0.0f,
                              {{{60, 44}, {0, -12}, 0, T::Light, 6},
                               {{70, 14}, {0, 14}, 0, T::Light, 4},
                               {{10, 58}, {0, -6}, 0, T::Accent, 2},
                               {{18, 12}, {-10, 28}, 30, T::Accent, 6},
                               {{18, 12}, {10, 28}, -30, T::Accent, 6}}};
    // A new picture needs a table above and a case here. An id left out is not an error: it falls
    // to null, and the emblem then shows letters.
    switch (id) {
        case GameId::RezOzovida: return &iceBlocks;
        case GameId::EggDrop: return &eggAndBasket;
        case GameId::VadoZedo: return &nestAndJunk;
        case GameId::DeroRuri: return &fish;
        case GameId::NailedIt: return &hammerAndNail;
        case GameId::RocketWrangler: return &rocket;
        case GameId::ShakeItOff: return &shaker;
        case GameId::HolePatcher: return &patch;
        case GameId::RedLightGreenLight: return &trafficLight;
        case GameId::PoopOutTheFire: return &flameAndDrop;
        case GameId::AirHockey: return &puckAndMallet;
        case GameId::DevidozVolleyball: return &ball;
        case GameId::LogBreaker: return &logAndAxe;
        case GameId::LettuceLion: return &lion;
        case GameId::Catapult: return &catapult;
        case GameId::ChopperRace: return &helicopter;
        case GameId::BottleWaddle: return &bottle;
        case GameId::CopyCat: return &cat;
        case GameId::CopyWars: return &twoCards;
        case GameId::Spells: return &wand;
        case GameId::Archery: return &target;
        case GameId::CatStack: return &stack;
        case GameId::PeckerPopper: return &bubbles;
        case GameId::KillTheCube: return &slicedCube;
        case GameId::AppleOrchard: return &apple;
        case GameId::ClawSquat: return &claw;
        case GameId::DirtyDigger: return &shovel;
        case GameId::TickinTimeBomb: return &bomb;
        case GameId::BunnySlope: return &bunny;
        case GameId::QuickDemo: return &stopwatch;
        case GameId::FirstToFive: return &trophy;
        case GameId::MiniGameCollection: return &grid;
        case GameId::GameOfTheDay: return &calendar;
        case GameId::Placeholder: return &gift;
        default: return nullptr;
    }
}

// Dark is 45 percent of the game's own colour, so it stands out on a badge of that colour: (0.20,
// 0.68, 0.95) becomes about (0.09, 0.31, 0.43). Alpha stays 1.
glm::vec4 ToneColour(Tone tone, glm::vec4 game) {
    switch (tone) {
        case Tone::Light: return kLight;
        case Tone::Dark: return {game.r * 0.45f, game.g * 0.45f, game.b * 0.45f, 1.0f};
        case Tone::Accent: return kAccent;
    }
    // Reached just for a value outside the enum, so that each path returns a colour.
    return kLight;
}

// Makes one child of the parent, used both for the root and for the pieces; position and angle are
// relative to that parent.
GameObject& Element(GameObject& parent, const char* name, glm::vec2 size, glm::vec2 position, float degrees) {
    GameObject& object = GameObject::Create(name, &parent);
    auto& rect = engine::ui::RectTransform::Of(object);
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition(position);
    if (degrees != 0.0f) object.transform().SetLocalEulerAngles({0.0f, 0.0f, degrees});
    return object;
}

}  // namespace

// Uses the same lookup as Draw, so the two cannot disagree about an id.
bool GameEmblemArt::HasPicture(GameId id) { return PictureOf(id) != nullptr; }

// Returns the root, or null without creating anything when the game has no picture. Destroying the
// root is left to the caller, as SetGame does before it draws again.
GameObject* GameEmblemArt::Draw(GameObject& parent, GameId id, float size, glm::vec4 colour) {
    const Picture* picture = PictureOf(id);
    if (!picture) return nullptr;
    // Converts box units to the requested size: at a size of 150 one unit is 1.5, so a 44-unit
    // block becomes 66 wide.
    const float unit = size / 100.0f;
    GameObject& root = Element(parent, "Emblem", {size, size}, {0.0f, 0.0f}, picture->rotation);
    for (const Shape& shape : picture->shapes) {
        // Size, position, radius and border are scaled by the unit; angles are not, so the picture
        // keeps its form at any size.
        GameObject& piece = Element(root, "Shape", shape.size * unit, shape.position * unit, shape.rotation);
        auto& image = piece.AddComponent<engine::ui::ProceduralImage>();
        image.SetColor(ToneColour(shape.tone, colour));
        image.SetRadius(shape.radius * unit);
        // A border of 0 means a filled shape, so the width is set just for outlines.
        if (shape.border > 0.0f) image.SetBorderWidth(shape.border * unit);
        // Lets taps pass through the picture to whatever lies under it; otherwise the shapes
        // themselves would catch them.
        image.SetRaycastTarget(false);
    }
    return &root;
}

}  // namespace Fizzmoor::Common
