#pragma once

#include "engine/content/SceneLoadHandle.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "foundation/analytics/ActivityBase.h"
#include "foundation/screens/GameInstructionsView.h"
#include "foundation/views/AlertDialogView.h"
#include "foundation/views/ViewManager.h"
#include "landing/loading/AttributionLink.h"
#include "landing/loading/PartyLoadingView.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Fizzmoor::Common {

// The loading scene's screen manager: checks the save file, takes the attribution link, waits for
// the language and its fonts, opens the loading screen and reacts to it: preloads the landing
// (held back until Play), activates it on Play, and shows loading errors in one dialog whose
// retry runs the failed step again. Main thread.
class PartyLoadingViewManager : public ViewManager {
public:
    static constexpr const char* partyLandingSceneName = "PartyLanding";
    static constexpr const char* kWaitingForFont = "Waiting for localization font to be loaded";
    static constexpr const char* kLoadedFont = "Loaded font for current locale";

    // The game whose instruction screen the video button opens.
    std::shared_ptr<const ActivityBase> game;
    // Table keys of the instruction screen's notes, shown in the selected language when the game
    // has no localised notes of its own.
    std::vector<std::string> instructionNoteKeys;
    engine::Prefab loadingScreenTemplate;
    engine::Prefab instructionsScreenTemplate;
    // The landing preload; empty until requested.
    engine::SceneLoadHandle metaGameListViewLoadingTask;

    // The loading screen once opened, and the error dialog while it is open.
    engine::Ref<PartyLoadingView> loadingView;
    engine::Ref<AlertDialogView> loadingErrorAlert;
    // The instruction screen while it is open.
    engine::Ref<GameInstructionsView> instructionsView;

    std::vector<TemplateField> TemplateFields() const override;
    void OnCreated() override;
    void OnStarted() override;
    void OnFrame() override;

    engine::Task<void> OpenPartyLandingView();
    engine::Task<void> PreloadMetaGameListView();
    engine::Task<void> OpenMetaGameListView();
    // One dialog at a time: an error while one is open is only logged.
    void OpenLoadingErrorAlert(const std::string& message);
    // The dialog's button: closes it and runs the failed step again.
    void RetryAfterLoadingError();
    void OpenInstructionVideoView();

    void OnAttributionLinkReceived(const AttributionLinkContent& content, const AttributionLinkProperties& properties,
                                   const std::optional<std::string>& error);
    void HandleAttributionDeepLink(const std::map<std::string, std::string>& metadata);

private:
    bool preloading_ = false;
};

}  // namespace Fizzmoor::Common
