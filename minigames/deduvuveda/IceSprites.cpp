/*
 * Paints ice tiles pixel by pixel and wraps them as centred sprites of a requested world size.
 * Make asks DrawTexture for one texture per damage level. DrawTexture turns the level into a
 * damage fraction from 0 to 1, which sets the ice colour, the number of crack lines and the size
 * of the missing corners. The layers go on in order, base, cracks, then corners, since later
 * pixels replace earlier ones.
 */
#include "minigames/deduvuveda/IceSprites.h"

#include "engine/render/Color.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace Fizzmoor::RezOzovida {
namespace {

constexpr int N = IceSprites::kPixels;

struct Point {
    int x;
    int y;
};

// Crack lines from the impact point, in the order they appear; each later stage draws more of them.
constexpr std::array<std::array<Point, 4>, 12> kCracks{{
    {{{32, 30}, {22, 18}, {16, 12}, {8, 4}}},
    {{{32, 30}, {44, 40}, {50, 50}, {58, 60}}},
    {{{32, 30}, {46, 22}, {54, 14}, {60, 10}}},
    {{{32, 30}, {20, 42}, {14, 50}, {4, 56}}},
    {{{32, 30}, {34, 16}, {36, 8}, {33, 1}}},
    {{{32, 30}, {30, 46}, {28, 54}, {31, 62}}},
    {{{32, 30}, {18, 30}, {10, 27}, {2, 30}}},
    {{{32, 30}, {46, 31}, {54, 34}, {62, 32}}},
    {{{22, 18}, {26, 10}, {27, 6}, {25, 2}}},
    {{{44, 40}, {40, 52}, {41, 58}, {38, 63}}},
    {{{20, 42}, {12, 36}, {6, 38}, {1, 40}}},
    {{{46, 22}, {52, 28}, {58, 26}, {63, 22}}},
}};

void Plot(engine::Texture& texture, int x, int y, const engine::Color& color) {
    // Also keeps the writes inside the texture: crack points reach 63, and Line adds a pixel to
    // the right and one in the next row.
    if (x < 1 || y < 1 || x >= N - 1 || y >= N - 1) return;  // the rim stays whole
    texture.SetPixel(x, y, color);
}

// Two pixels wide, so a crack stays visible when the picture is drawn small.
void Line(engine::Texture& texture, Point a, Point b, const engine::Color& color) {
    int dx = std::abs(b.x - a.x), sx = a.x < b.x ? 1 : -1;
    // dy is kept negative so that one error sum serves slopes in every direction; sx and sy carry
    // the signs. The points are copies, so walking `a` leaves the crack table alone.
    int dy = -std::abs(b.y - a.y), sy = a.y < b.y ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        Plot(texture, a.x, a.y, color);
        Plot(texture, a.x + 1, a.y, color);
        Plot(texture, a.x, a.y + 1, color);
        if (a.x == b.x && a.y == b.y) break;
        const int e2 = 2 * error;
        // Both tests use the same e2, so a step may move in x, in y or diagonally. From (32, 30)
        // to (22, 18), dx is 10, dy is -12 and error starts at -2; e2 is -4, both tests pass, and
        // the next point is (31, 29).
        if (e2 >= dy) {
            error += dy;
            a.x += sx;
        }
        if (e2 <= dx) {
            error += dx;
            a.y += sy;
        }
    }
}

}  // namespace

std::shared_ptr<engine::Texture> IceSprites::DrawTexture(int crackLevel, int levels) {
    // At least 1, so a set of a single picture does not divide by zero; its level 0 is then
    // intact.
    const int last = std::max(levels - 1, 1);
    const float damage = std::clamp(static_cast<float>(crackLevel) / static_cast<float>(last), 0.0f, 1.0f);
    auto texture = std::make_shared<engine::Texture>(N, N);
    texture->SetName(fmt::format("ice_{}_of_{}", crackLevel, levels));
    texture->SetFilterMode(engine::FilterMode::Point);

    // The ice greys a little as it breaks.
    const engine::Color fill = engine::Lerp(engine::Color::FromBytes(168, 224, 250), engine::Color::FromBytes(150, 180, 200), damage);
    const engine::Color rim = engine::Color::FromBytes(40, 110, 190);
    const engine::Color shine = engine::Color::FromBytes(235, 250, 255);
    for (int y = 0; y < N; ++y) {
        for (int x = 0; x < N; ++x) {
            const bool edge = x < 3 || y < 3 || x >= N - 3 || y >= N - 3;
            // A highlight band along the upper left, the usual look of a glossy block.
            const bool highlight = !edge && x + y > 10 && x + y < 20;
            texture->SetPixel(x, y, edge ? rim : highlight ? shine : fill);
        }
    }
    // Rounded to whole lines of the table: a set of six pictures has damages 0, 0.2, 0.4, 0.6, 0.8
    // and 1, which draw 0, 2, 5, 7, 10 and 12 cracks.
    const int cracks = static_cast<int>(std::lround(damage * static_cast<float>(kCracks.size())));
    const engine::Color crack = engine::Color::FromBytes(25, 45, 80);
    for (int i = 0; i < cracks; ++i) {
        for (size_t j = 0; j + 1 < kCracks[i].size(); ++j) Line(*texture, kCracks[i][j], kCracks[i][j + 1], crack);
    }
    // The most broken pictures lose their corners.
    if (damage >= 0.75f) {
        // Clears a triangle at (0, 0) and its mirror at the opposite corner. Row y loses chip - y
        // pixels, so a chip of 7 removes 28 at each corner, rim and cracks included.
        const int chip = damage >= 1.0f ? 12 : 7;
        for (int y = 0; y < chip; ++y) {
            for (int x = 0; x < chip - y; ++x) {
                texture->SetPixel(x, y, engine::Color::Clear());
                texture->SetPixel(N - 1 - x, N - 1 - y, engine::Color::Clear());
            }
        }
    }
    return texture;
}

std::vector<std::shared_ptr<engine::Sprite>> IceSprites::Make(int count, float worldSize) {
    count = std::max(count, 1);
    std::vector<std::shared_ptr<engine::Sprite>> sprites;
    sprites.reserve(static_cast<size_t>(count));
    // A 64-pixel picture asked for at 2 world units gets 32 pixels per unit. The lower bound keeps
    // a zero or negative size from giving an infinite or negative scale.
    const float pixelsPerUnit = static_cast<float>(N) / std::max(worldSize, 0.01f);
    for (int i = 0; i < count; ++i) {
        auto sprite = engine::Sprite::Create(DrawTexture(i, count), {0.0f, 0.0f, float(N), float(N)}, {0.5f, 0.5f},
                                             pixelsPerUnit);
        sprite->name = fmt::format("ice{}", i);
        sprites.push_back(std::move(sprite));
    }
    return sprites;
}

}  // namespace Fizzmoor::RezOzovida
