#include "gameruntime/scores/Destructible.h"

#include "engine/async/Awaitables.h"
#include "engine/core/GameObject.h"

#include <functional>

namespace Fizzmoor::Common {

engine::Task<void> Destructible::SignalDestroy() {
    engine::FeedbackPlayer* player = onDestroy.get();
    if (!player) co_return;
    player->PlayFeedbacks(transform().position(), 1.0f);
    engine::Ref<engine::FeedbackPlayer> playing = player;
    // Named, not a temporary of the co_await expression: g++ 12 destroys such a temporary twice,
    // which releases the captured handle's control block once too often.
    std::function<bool()> finished = [playing] { return !playing || !playing->isPlaying(); };
    co_await engine::WaitUntil(finished, destroyCancellationToken());
}

}  // namespace Fizzmoor::Common
