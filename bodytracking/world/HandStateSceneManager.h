#pragma once

#include <string>
#include <vector>

#include "bodytracking/records/AccumulativeNumber.h"
#include "engine/core/Component.h"
#include "engine/reactive/Subscription.h"

namespace engine::ui {
class Text;
}

namespace Lumo {

class InGameHandFollower;

// Debug view of a hand follower: the tag of the last hand-state entry and the smoothed depth.
class HandStateSceneManager : public engine::Component {
public:
    InGameHandFollower* handFollower = nullptr;
    engine::ui::Text* handStateText = nullptr;
    engine::ui::Text* depthText = nullptr;
    AccumulativeNumber depthAcc{0};

    void OnStarted() override;
    void OnFrame() override;
    void OnDestroyed() override;

    void HandleStateEntry(const std::string& tag);

private:
    std::vector<engine::Subscription> subscriptions_;
};

}  // namespace Lumo
