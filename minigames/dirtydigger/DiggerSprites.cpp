/*
 * Paints small point-filtered textures pixel by pixel and wraps each one in a centred sprite of a
 * given world width. Paint asks a colour function for each pixel, Cracks may then draw dark lines
 * over the result, and Picture turns the texture into the sprite. Each call builds new textures
 * and nothing is cached, so callers should keep what they get.
 */
#include "minigames/dirtydigger/DiggerSprites.h"

#include "engine/render/Color.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace Fizzmoor::DirtyDigger {
namespace {

constexpr int N = 48;

struct Point {
    int x;
    int y;
};

// Crack lines from the middle, in the order they appear.
constexpr std::array<std::array<Point, 3>, 8> kCracks{{
    {{{24, 24}, {14, 16}, {4, 10}}},
    {{{24, 24}, {34, 32}, {44, 40}}},
    {{{24, 24}, {36, 14}, {43, 5}}},
    {{{24, 24}, {13, 33}, {5, 43}}},
    {{{24, 24}, {26, 10}, {24, 2}}},
    {{{24, 24}, {22, 38}, {25, 46}}},
    {{{24, 24}, {10, 24}, {2, 22}}},
    {{{24, 24}, {38, 25}, {46, 27}}},
}};

// Integer line stepping (Bresenham) from a to b, both ends included. dy is kept negative, so error
// holds the sum of both deviations. Both tests below can pass in one round, which gives a diagonal
// step.
void Line(engine::Texture& texture, Point a, Point b, const engine::Color& color) {
    int dx = std::abs(b.x - a.x), sx = a.x < b.x ? 1 : -1;
    int dy = -std::abs(b.y - a.y), sy = a.y < b.y ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        // The pixel to the right is painted too, so steep cracks are two pixels wide.
        for (Point p : {a, Point{a.x + 1, a.y}}) {
            // The outermost ring of pixels is left alone, which also keeps points beyond the
            // texture from being written.
            if (p.x >= 1 && p.y >= 1 && p.x < texture.width() - 1 && p.y < texture.height() - 1) texture.SetPixel(p.x, p.y, color);
        }
        if (a.x == b.x && a.y == b.y) break;
        const int e2 = 2 * error;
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

// The crack lines drawn over the whole texture (their points are for a square of N).
void Cracks(engine::Texture& texture, int lines, const engine::Color& color) {
    // Paint's textures are N wide, so sx is 1 for them and sy follows the height: at 24 rows sy is
    // 0.5 and (14, 16) lands on (14, 8).
    const float sx = float(texture.width()) / N, sy = float(texture.height()) / N;
    auto scaled = [&](Point p) { return Point{int(std::lround(p.x * sx)), int(std::lround(p.y * sy))}; };
    for (int i = 0; i < std::min<int>(lines, kCracks.size()); ++i) {
        for (size_t j = 0; j + 1 < kCracks[size_t(i)].size(); ++j) {
            Line(texture, scaled(kCracks[size_t(i)][j]), scaled(kCracks[size_t(i)][j + 1]), color);
        }
    }
}

// A texture of N pixels across and as many down as keeps the world aspect; `pixel` gets -1..1
// from the centre, y up.
std::shared_ptr<engine::Texture> Paint(const std::string& name, float aspect, const std::function<engine::Color(float, float)>& pixel) {
    // A very flat aspect still gives one row. With aspect 0.5 the texture is 48 x 24.
    const int w = N, h = std::max(1, int(std::lround(N * aspect)));
    auto texture = std::make_shared<engine::Texture>(w, h);
    texture->SetName(name);
    texture->SetFilterMode(engine::FilterMode::Point);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Sampled at pixel centres: x = 0 of 48 gives -0.979 and x = 47 gives 0.979. The y
            // sign is turned, so row 0 gets the highest y.
            texture->SetPixel(x, y, pixel((float(x) + 0.5f) / float(w) * 2.0f - 1.0f, 1.0f - (float(y) + 0.5f) / float(h) * 2.0f));
        }
    }
    return texture;
}
std::shared_ptr<engine::Texture> Paint(const std::string& name, const std::function<engine::Color(float, float)>& pixel) {
    return Paint(name, 1.0f, pixel);
}

std::shared_ptr<engine::Sprite> Picture(std::shared_ptr<engine::Texture> texture, float width) {
    const std::string name = texture->name();
    const float w = float(texture->width()), h = float(texture->height());
    // The last argument is pixels per world unit: 48 pixels over a width of 0.55 give about 87.3.
    // Name and size are read above because the texture is moved away here.
    auto sprite = engine::Sprite::Create(std::move(texture), {0.0f, 0.0f, w, h}, {0.5f, 0.5f}, w / std::max(width, 0.01f));
    sprite->name = name;
    return sprite;
}

// A rounded lump of `fill` with a darker rim and a shine, inside the radius.
engine::Color Lump(float x, float y, float radius, const engine::Color& fill) {
    // Callers stretch x or y before the call to flatten the lump: with y * 1.2 and radius 0.85 it
    // reaches only 0.71 up and down.
    const float d = std::hypot(x, y);
    if (d > radius) return engine::Color::Clear();
    if (d > radius - 0.12f) return engine::Lerp(fill, engine::Color::Black(), 0.45f);
    if (std::hypot(x + 0.3f, y - 0.3f) < 0.16f) return engine::Lerp(fill, engine::Color::White(), 0.7f);
    return fill;
}

}  // namespace

std::vector<std::shared_ptr<engine::Sprite>> DiggerSprites::RockStages(int count, float width, float height) {
    // At least one picture comes back, so the result's front() exists for any count.
    count = std::max(count, 1);
    std::vector<std::shared_ptr<engine::Sprite>> sprites;
    for (int i = 0; i < count; ++i) {
        // Runs from 0 for the first stage to 1 for the last; a single stage stays whole instead of
        // dividing by zero.
        const float damage = count > 1 ? float(i) / float(count - 1) : 0.0f;
        const engine::Color fill = engine::Lerp(engine::Color::FromBytes(150, 120, 95), engine::Color::FromBytes(120, 95, 80), damage);
        const engine::Color rim = engine::Color::FromBytes(80, 58, 42);
        auto texture = Paint(fmt::format("rock_{}_of_{}", i, count), height / std::max(width, 0.01f), [&](float x, float y) {
            if (std::abs(x) > 0.9f || std::abs(y) > 0.88f) return rim;
            // Pebbles in the stone.
            const bool pebble = std::hypot(x + 0.45f, y + 0.35f) < 0.14f || std::hypot(x - 0.5f, y - 0.4f) < 0.11f;
            return pebble ? engine::Lerp(fill, rim, 0.4f) : fill;
        });
        // Four stages get 0, 3, 5 and 8 lines: damage 1/3 times 8 is 2.67, rounded to 3.
        Cracks(*texture, static_cast<int>(std::lround(damage * 8.0f)), engine::Color::FromBytes(45, 30, 22));
        sprites.push_back(Picture(texture, width));
    }
    return sprites;
}

std::shared_ptr<engine::Sprite> DiggerSprites::Dirt(float size) {
    return Picture(Paint("gem_dirt", [](float x, float y) { return Lump(x, y * 1.2f, 0.85f, engine::Color::FromBytes(110, 78, 50)); }), size);
}

std::shared_ptr<engine::Sprite> DiggerSprites::Gold(float size) {
    return Picture(Paint("gem_gold", [](float x, float y) { return Lump(x * 1.1f, y * 1.35f, 0.85f, engine::Color::FromBytes(250, 200, 40)); }), size);
}

std::shared_ptr<engine::Sprite> DiggerSprites::Diamond(float size) {
    return Picture(Paint("gem_diamond", [](float x, float y) {
                       // Adding both distances makes the outline a square standing on its corner.
                       const float d = std::abs(x) + std::abs(y);
                       if (d > 0.9f) return engine::Color::Clear();
                       if (d > 0.78f) return engine::Color::FromBytes(30, 90, 170);
                       if (x < 0.0f && y > 0.0f && d < 0.45f) return engine::Color::FromBytes(220, 245, 255);
                       return engine::Color::FromBytes(90, 200, 250);
                   }),
                   size);
}

std::vector<std::shared_ptr<engine::Sprite>> DiggerSprites::GemCracks(int count, float size) {
    count = std::max(count, 1);
    std::vector<std::shared_ptr<engine::Sprite>> sprites;
    for (int i = 0; i < count; ++i) {
        auto texture = Paint(fmt::format("gem_cracks_{}_of_{}", i, count), [](float, float) { return engine::Color::Clear(); });
        // Three more lines per stage: 0, 3, 6, and from the fourth stage on Cracks holds it at
        // eight.
        Cracks(*texture, count > 1 ? 3 * i : 0, engine::Color::FromBytes(20, 20, 30));
        sprites.push_back(Picture(texture, size));
    }
    return sprites;
}

std::shared_ptr<engine::Sprite> DiggerSprites::EmptyHole(float size) {
    return Picture(Paint("gem_hole", [](float x, float y) {
                       const float d = std::hypot(x, y);
                       return d < 0.8f ? engine::Color(0.1f, 0.07f, 0.05f, 0.75f) : engine::Color::Clear();
                   }),
                   size);
}

}  // namespace Fizzmoor::DirtyDigger
