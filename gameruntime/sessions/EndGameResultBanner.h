#pragma once

#include "engine/anim/AnimationEventReceiver.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <memory>

namespace Fizzmoor::Common {

// What the end-game widget's animator shows: its clips call "ShowCount" (the seconds left, as the
// event's int) during the end countdown and "ShowResult" (the trigger name "p1win", "p2win" or
// "tie", as the event's string) when the result plays. The banner writes the digits or the
// localised result in the winner's colour, punches it and plays the matching sound. Main thread.
class EndGameResultBanner : public engine::Component, public engine::AnimationEventReceiver {
public:
    static constexpr const char* kShowCount = "ShowCount";
    static constexpr const char* kShowResult = "ShowResult";

    engine::Ref<engine::ui::Text> label;
    engine::Ref<engine::ui::Image> background;
    engine::Ref<engine::AudioSource> audioSource;
    std::shared_ptr<engine::AudioClip> countSound;
    std::shared_ptr<engine::AudioClip> winSound;
    std::shared_ptr<engine::AudioClip> tieSound;

    EndGameResultBanner();

    void ShowCount(int seconds);
    // An unknown result name is logged and shows nothing.
    void ShowResult(const std::string& result);

    // The widget: an inactive full-screen canvas with the banner, an EndGameCountDown and its
    // animator (a 5 s countdown state, then the result states entered by the three triggers).
    static engine::Prefab Template(std::shared_ptr<engine::AudioClip> countSound, std::shared_ptr<engine::AudioClip> winSound,
                                   std::shared_ptr<engine::AudioClip> tieSound);

private:
    void Punch();
};

}  // namespace Fizzmoor::Common
