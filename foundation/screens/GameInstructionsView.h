#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "engine/video/VideoPlayer.h"
#include "foundation/analytics/ActivityBase.h"
#include "foundation/screens/GameInstructionsViewModel.h"
#include "foundation/views/View.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Explains one game before it is played: its picture as background, a description, and a video
// player that pages through the game's instruction videos with left and right arrows, each page
// with its note. Entries that are full "https://" or "http://" addresses play as they are; the
// others from the file store (`videoBaseAddress`, "/", the entry). Opening runs off the frame
// loop; a video that cannot be opened is logged and the screen stays as it is. Offline, the
// offline indicator replaces the video. The back key does not close it. Main thread.
class GameInstructionsView : public View {
public:
    engine::Ref<engine::ui::RawImage> titleImage;
    engine::Ref<engine::ui::RawImage> backgroundImage;
    engine::Ref<engine::ui::AspectRatioFitter> backgroundImageAspectRatioFitter;
    engine::Ref<engine::ui::AspectRatioFitter> titleImageAspectRatioFitter;
    engine::Ref<engine::ui::Text> descriptionLabel;
    engine::Ref<engine::ui::Button> rightArrowButton;
    engine::Ref<engine::ui::Button> leftArrowButton;
    engine::Ref<engine::ui::Image> playButtonImage;
    engine::Ref<engine::ui::Image> playButtonIcon;
    engine::Ref<engine::VideoPlayer> mediaPlayer;
    engine::Ref<engine::GameObject> videoContainer;
    engine::Ref<engine::GameObject> offlineIndicator;
    int32_t videoPlayerIndex = 0;
    std::vector<std::string> videos;
    std::vector<std::string> videoNotes;

    // The file store of bare entries, without a trailing slash; the build's (China or not) by default.
    std::string videoBaseAddress;
    // The connectivity monitor; none means connected. The device's network state by default.
    std::function<bool()> isConnected;

    GameInstructionsView();

    const std::shared_ptr<GameInstructionsViewModel>& model() const { return pModel; }
    void SetModel(std::shared_ptr<GameInstructionsViewModel> model);

    void OnPlayPressed();
    void OnClosePressed();
    void OnRightArrowPressed();
    void OnLeftArrowPressed();

    void UpdateViewWithNewGameBase(const ActivityBase& game);
    void PlayVideo(int index);
    void UpdateLeftRightButtons(int index);
    // The address of an entry: itself when it is a web address, else base + "/" + entry.
    std::string ResolveVideoAddress(const std::string& entry) const;

    bool OnBackPressed() override { return false; }

private:
    static engine::Task<void> OpenVideo(engine::Ref<engine::VideoPlayer> player, std::string address,
                                        std::shared_ptr<std::string> lastError);

    std::shared_ptr<GameInstructionsViewModel> pModel;
    engine::SubscriptionBag modelSubscriptions_;
    ActivityBase game_;
    std::shared_ptr<std::string> lastError_ = std::make_shared<std::string>();
    bool errorHooked_ = false;
};
