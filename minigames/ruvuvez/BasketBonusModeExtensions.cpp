/*
 * Maps a basket's bonus level to a score factor and a colour; a level added to the enum counts as
 * no bonus until it gets a case in both switches.
 */
#include "minigames/ruvuvez/BasketBonusModeExtensions.h"

namespace Fizzmoor::EggDrop {

float BasketBonusModeExtensions::GetMultiplier(EggDropBasketBonusMode mode) {
    switch (mode) {
        case EggDropBasketBonusMode::High: return 2.5f;
        case EggDropBasketBonusMode::Medium: return 1.75f;
        default: return 1.0f;
    }
}

engine::Color BasketBonusModeExtensions::GetTintColor(EggDropBasketBonusMode mode) {
    switch (mode) {
        case EggDropBasketBonusMode::High: return engine::Color(0.0f, 1.0f, 0.0f, 1.0f);
        case EggDropBasketBonusMode::Medium: return engine::Color::FromBytes(217, 100, 175);
        default: return engine::Color(1.0f, 1.0f, 1.0f, 1.0f);
    }
}

}  // namespace Fizzmoor::EggDrop
