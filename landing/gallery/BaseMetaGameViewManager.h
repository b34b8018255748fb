#pragma once

#include "engine/core/Ref.h"
#include "foundation/messaging/AsyncMessageBroker.h"
#include "foundation/views/EmptyMessage.h"
#include "foundation/views/ViewManager.h"
#include "media/recordingcontrol/SceneRecordingManager.h"

class BestOfNMetagameConfig;

namespace Fizzmoor::Common {

class MetaGameListView;
class PartyMetaGameTile;

// Base of the meta-game view managers (party match, collection, game of the day). The landing opens
// one with ViewManager::OpenViewManager, sets `tile`, `metaGameListview` and, for a party match,
// `metaGameRecordingManager` in the same frame, before the manager's OnStarted. The manager leaves
// by closing all its views (the landing then destroys it) and afterwards publishes `exitMetaGame`,
// or `restartMetaGame` to play the same meta game again. Main thread.
class BaseMetaGameViewManager : public ViewManager {
public:
    engine::Ref<PartyMetaGameTile> tile;
    engine::Ref<SceneRecordingManager> metaGameRecordingManager;
    engine::Ref<MetaGameListView> metaGameListview;
    AsyncMessageBroker<EmptyMessage> restartMetaGame;
    AsyncMessageBroker<EmptyMessage> exitMetaGame;

    // The match configuration when this manager is a party match (the landing sets the demo's
    // round count and hands it the recorder); null for every other kind.
    virtual BestOfNMetagameConfig* partyMatchConfig() { return nullptr; }

    // Around a mini-game scene: switches off (and back on) this manager's object, its presenter
    // (when set) and the shared event system.
    void DeactivateForMiniGame();
    void ReactivateAfterMiniGame();
};

}  // namespace Fizzmoor::Common
