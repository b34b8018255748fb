#pragma once

#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "foundation/messaging/AsyncMessageBroker.h"
#include "foundation/views/EmptyMessage.h"

#include <cstdint>
#include <vector>

namespace engine {
class GameObject;
}

namespace Fizzmoor::Common {

class AnimatorController;
class GameBox;

// The box pick of the party match: three boxes with the drawn games' icons shuffle, then three
// breakable boxes appear; the first box with a game that a player breaks after the shuffle began
// picks the game. Made at the top of the scene, outside the view stack. Main thread.
class GameBoxesBehaviour : public engine::Component {
public:
    static constexpr int32_t numberOfBoxes = 3;
    static constexpr const char* kIndexError = "Index is out of bound, current index is {0}, but there are only ${1} icons.";

    AsyncMessageBroker<EmptyMessage> onTapBack;
    // Raised once with the index of the picked box.
    engine::Event<int32_t> selectedIndex;
    engine::Ref<engine::GameObject> boxesForAnimation;
    std::vector<engine::Ref<engine::GameObject>> boxForAnimationIconParents;
    engine::Ref<AnimatorController> boxesAnimatorController;
    engine::Ref<engine::GameObject> boxesForBreakParent;
    std::vector<engine::Ref<GameBox>> boxesForBreak;
    bool acceptingCallbacks = false;

    void Init();
    // A template without a builder stands for no game.
    void PopulatePreviewMiniGameIcons(const engine::Prefab* iconTemplate, int32_t index, bool isNew);
    void PopulateIconInfoAtIndex(const engine::Prefab* iconTemplate, int32_t index, bool isNew);
    void StartShuffling();
    void OnShuffleFinished();
    void OnBoxBroken(int32_t index);
    void TapBackButton() { onTapBack.Publish(EmptyMessage{}); }

    void OnStarted() override;
};

}  // namespace Fizzmoor::Common
