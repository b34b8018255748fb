/*
 * Starts two endless tweens on one image and keeps them in `tweens`, so that OnDestroyed can stop
 * them.
 */
#include "foundation/ui/LoadingIndicator.h"

#include "engine/anim/Tweens.h"
#include "engine/core/GameObject.h"

void LoadingIndicator::OnStarted() {
    image = GetComponent<engine::ui::ProceduralImage>();
    engine::ui::ProceduralImage* img = image.get();
    if (!img) return;
    // The callbacks hold a Ref and test it, because the image may be gone when a tween still runs.
    engine::Ref<engine::ui::ProceduralImage> ref = img;
    auto fill = engine::Tweens::To<float>(
        [ref] { return ref ? ref->fillAmount() : 0.0f; },
        [ref](float value) {
            if (ref) ref->SetFillAmount(value);
        },
        1.0f, 2.0f, &img->gameObject());
    // The tween is given only its end value, so the fill must be 0 when the getter is first read.
    img->SetFillAmount(0.0f);
    fill->SetEase(engine::Ease::InOutSine).SetLoops(-1, engine::LoopType::Yoyo);
    auto spin = engine::Tweens::LocalRotate(img->transform(), {0.0f, 0.0f, -360.0f}, 1.0f,
                                            engine::RotateMode::FastBeyond360);
    // Linear, since an eased turn would slow down at every restart.
    spin->SetEase(engine::Ease::Linear).SetLoops(-1, engine::LoopType::Restart);
    tweens = {fill, spin};
}

void LoadingIndicator::OnDestroyed() {
    for (const engine::TweenPtr& tween : tweens) {
        if (tween) tween->Kill();
    }
    tweens.clear();
}
