#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ProceduralImage.h"
#include "engine/ui/Text.h"
#include "landing/screens/GameFlexiblePlayerNumberSelectorViewModel.h"

#include <memory>

namespace Fizzmoor::Common {

// A player-number selector with arrows ("2P") and a play button, bound to one model for its
// lifetime: the arrows move the count within the model's bounds, play publishes the count.
class GameFlexiblePlayerNumberSelector : public engine::Component {
public:
    engine::Ref<engine::GameObject> selectorContainerGO, leftArrowGO, rightArrowGO, selectorTextGO, playButtonGO, playButtonIconGO;
    engine::Ref<engine::ui::ProceduralImage> selectorContainerBackground;
    engine::Ref<engine::ui::Button> leftArrowButton;
    engine::Ref<engine::ui::Button> rightArrowButton;
    engine::Ref<engine::ui::Text> selectorText;
    engine::Ref<engine::ui::Button> playButton;
    engine::Ref<engine::ui::ProceduralImage> playButtonBackground;
    engine::Ref<engine::ui::Image> playButtonIcon;

    const std::shared_ptr<GameFlexiblePlayerNumberSelectorViewModel>& viewModel() const { return pViewModel_; }
    void SetViewModel(std::shared_ptr<GameFlexiblePlayerNumberSelectorViewModel> model);
    void OnCreated() override;

private:
    std::shared_ptr<GameFlexiblePlayerNumberSelectorViewModel> pViewModel_;
};

}  // namespace Fizzmoor::Common
