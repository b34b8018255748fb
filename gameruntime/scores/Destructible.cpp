#include "gameruntime/scores/Destructible.h"

#include "engine/async/Awaitables.h"
#include "engine/core/GameObject.h"

namespace Fizzmoor::Common {

engine::Task<void> Destructible::SignalDestroy() {
    engine::FeedbackPlayer* player = onDestroy.get();
    if (!player) co_return;
    player->PlayFeedbacks(transform().position(), 1.0f);
    engine::Ref<engine::FeedbackPlayer> playing = player;
    co_await engine::WaitUntil([playing] { return !playing || !playing->isPlaying(); }, destroyCancellationToken());
}

}  // namespace Fizzmoor::Common
