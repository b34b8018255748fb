/*
 * Keeps one player in a function-local static and hands each impact to it, so impacts are dropped
 * while none is set.
 */
#include "landing/carousel/VibrationManager.h"

namespace Fizzmoor::Common {
namespace {

std::function<void(VibrationManager::Impact)>& Player() {
    static std::function<void(VibrationManager::Impact)> player;
    return player;
}

}  // namespace

void VibrationManager::SetPlayer(std::function<void(Impact)> player) { Player() = std::move(player); }

void VibrationManager::Play(Impact impact) {
    if (Player()) Player()(impact);
}

}  // namespace Fizzmoor::Common
