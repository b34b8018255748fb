/*
 * Fills a badge for one game: colour, picture or fallback letters, and caption. The colour comes
 * first from a fixed list and otherwise from the id, so a game keeps its colour between runs, and
 * the same colour is passed on to the picture.
 */
#include "landing/gallery/GameEmblem.h"

#include "landing/gallery/GameEmblemArt.h"

#include <cctype>
#include <cmath>

namespace Fizzmoor::Common {
namespace {

// The hue picks one of six sectors. For h = 0.618, s = 0.62, v = 0.92, hp is 3.71, c is 0.57, x is
// 0.17 and m is 0.35, giving a blue of about (0.35, 0.52, 0.92).
glm::vec4 FromHsv(float h, float s, float v) {
    const float c = v * s;
    const float hp = std::fmod(h * 6.0f, 6.0f);
    const float x = c * (1.0f - std::abs(std::fmod(hp, 2.0f) - 1.0f));
    glm::vec3 rgb;
    if (hp < 1.0f) rgb = {c, x, 0.0f};
    else if (hp < 2.0f) rgb = {x, c, 0.0f};
    else if (hp < 3.0f) rgb = {0.0f, c, x};
    else if (hp < 4.0f) rgb = {0.0f, x, c};
    else if (hp < 5.0f) rgb = {x, 0.0f, c};
    else rgb = {c, 0.0f, x};
    const float m = v - c;
    return {rgb.r + m, rgb.g + m, rgb.b + m, 1.0f};
}

}  // namespace

glm::vec4 GameEmblem::ColourOf(GameId id) {
    switch (id) {
        case GameId::FirstToFive: return {0.96f, 0.42f, 0.22f, 1.0f};
        case GameId::QuickDemo: return {0.20f, 0.68f, 0.95f, 1.0f};
        case GameId::MiniGameCollection: return {0.36f, 0.78f, 0.36f, 1.0f};
        case GameId::GameOfTheDay: return {0.98f, 0.76f, 0.18f, 1.0f};
        case GameId::Placeholder: return {0.55f, 0.55f, 0.66f, 1.0f};
        default: break;
    }
    // The golden angle spreads neighbouring ids far apart on the wheel.
    const float hue = std::fmod(static_cast<float>(static_cast<int>(id)) * 0.618034f, 1.0f);
    return FromHsv(hue, 0.62f, 0.92f);
}

// Takes the first letter or digit of the first two words; any other character ends a word, so
// "It's" gives "IS". A name with neither gives "?".
std::string GameEmblem::GlyphOf(const std::string& displayName) {
    std::string out;
    bool wordStart = true;
    for (char ch : displayName) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (std::isalnum(c)) {
            if (wordStart && out.size() < 2) out.push_back(static_cast<char>(std::toupper(c)));
            wordStart = false;
        } else {
            wordStart = true;
        }
    }
    return out.empty() ? "?" : out;
}

void GameEmblem::SetGame(const ActivityBase& game) {
    if (badge) badge->SetColor(ColourOf(game.id));
    // The old picture goes first, or a second call would leave two pictures on the badge.
    if (engine::GameObject* old = picture.get()) engine::Destroy(old);
    picture = GameEmblemArt::Draw(gameObject(), game.id, pictureSize, ColourOf(game.id));
    if (glyph) {
        glyph->SetText(picture ? std::string() : GlyphOf(GameIdMethods::DisplayName(game.id)));
        glyph->gameObject().SetActive(!picture);
    }
    if (caption) caption->SetText(game.name());
}

}  // namespace Fizzmoor::Common
