#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <memory>
#include <vector>

class BestOfNMetagameConfig;

namespace engine {
class GameObject;
namespace ui {
class Text;
}
}  // namespace engine

namespace Fizzmoor::Common {

// One player's panel of the match summary: match points as a number and as lit stars, confetti.
class PlayerScore : public engine::Component {
public:
    engine::Ref<engine::ui::Text> scoreLabel;
    engine::Ref<engine::GameObject> confetti;
    std::vector<engine::Ref<engine::GameObject>> stars;
    std::vector<engine::Ref<engine::GameObject>> starContainers;
    std::shared_ptr<const BestOfNMetagameConfig> quickmatchConfig;

    // Match points needed to win: half the round count, rounded up.
    static int32_t TargetForRounds(int32_t numberOfRounds);

    void SetGameScore(int32_t score);
    // Shows the first numberOfStar stars; never hides one.
    void SetCurrentStar(int32_t numberOfStar);
    void PlayConfetti();

    void OnStarted() override;
};

}  // namespace Fizzmoor::Common
