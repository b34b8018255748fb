/*
 * Sets up a carousel scene for tests and drives it frame by frame. Build has to run first, because
 * it sets the carousel pointer that the position, pointer and rest helpers dereference. Drag and
 * Tap feed events placed relative to the carousel's origin and run a frame after each one, and
 * what the carousel raises meanwhile collects in the quick, confirmed and taps lists for the test
 * to check.
 */
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/input/Pointer.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "landing/carousel/GallerySelectionManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

// A carousel of `count` generated items on an overlay canvas of 1280 x 720 (one unit per pixel),
// its events recorded, and a scripted primary pointer.
class CarouselFixture : public ::testing::Test {
protected:
    using Carousel = Fizzmoor::Common::GallerySelectionManager;

    // The records are emptied first, so a second call in the same test starts from a clean slate.
    void Build(int count, const std::function<void(Carousel&)>& configure = {}) {
        engine::ui::UiSystem::SetScreenSize({1280.0f, 720.0f});
        quick.clear();
        confirmed.clear();
        taps.clear();
        initIndex = -100;
        test.LoadScene([this, count, configure](engine::Scene& scene) {
            engine::GameObject& canvas = scene.CreateGameObject("Canvas");
            engine::ui::RectTransform::Of(canvas);
            canvas.AddComponent<engine::ui::Canvas>();
            engine::GameObject& object = engine::GameObject::Create("Carousel", &canvas);
            engine::ui::RectTransform::Of(object).SetSizeDelta({1280.0f, 400.0f});
            object.AddComponent<Fizzmoor::Common::GalleryHitArea>();
            carousel = &object.AddComponent<Carousel>();
            engine::GameObject& content = engine::GameObject::Create("Content", &object);
            engine::ui::RectTransform::Of(content);
            engine::GameObject& items = engine::GameObject::Create("Items", &content);
            engine::ui::RectTransform::Of(items);
            carousel->galleryChild = &content;
            carousel->itemsContainer = &items;
            carousel->autoGenerateItemsCount = count;
            // Runs after the fixture's own settings and before the items are generated, so a test
            // can override any of them, the count included.
            if (configure) configure(*carousel);
            carousel->AutoGenerateItems();
            // The listeners go on before the frame below, so what the start hook raises is
            // recorded too.
            carousel->QuickIndexChanged.Add([this](int from, int to) { quick.emplace_back(from, to); });
            carousel->ConfirmedIndexChanged.Add([this](int from, int to) { confirmed.emplace_back(from, to); });
            carousel->InitIndexSet.Add([this](int index) { initIndex = index; });
            carousel->onItemsClickedEvent = [this](int index, bool centre) { taps.emplace_back(index, centre); };
        });
        test.RunFrames(1);  // the start hook
    }

    // World x of an item's centre relative to the carousel's origin, along the axis.
    float ItemOffset(int index) const {
        // Layout is brought up to date first, so the positions read reflect the latest scroll.
        engine::ui::UiSystem::UpdateLayout();
        const auto& item = carousel->items[static_cast<size_t>(index)];
        return item->transform().position().x - carousel->transform().position().x;
    }
    glm::vec2 Origin() const {
        engine::ui::UiSystem::UpdateLayout();
        const glm::vec3 p = carousel->transform().position();
        return {p.x, p.y};
    }

    // Only feeds the event; the caller runs the frame in which the carousel can react to it.
    void Pointer(engine::PointerEvent::Type type, glm::vec2 offset) {
        test.engine().input().pointer().Feed({type, Origin() + offset});
    }
    // Down at `from`, then one frame per step to `to`, then up there.
    void Drag(glm::vec2 from, glm::vec2 to, int steps) {
        Pointer(engine::PointerEvent::Type::Down, from);
        test.RunFrames(1);
        for (int i = 1; i <= steps; ++i) {
            // From x = 0 to -300 in 3 steps this gives -100, -200 and -300, so the last move lands
            // exactly on the release point.
            Pointer(engine::PointerEvent::Type::Move, from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
            test.RunFrames(1);
        }
        Pointer(engine::PointerEvent::Type::Up, to);
        test.RunFrames(1);
    }
    void Tap(glm::vec2 at) {
        Pointer(engine::PointerEvent::Type::Down, at);
        test.RunFrames(1);
        Pointer(engine::PointerEvent::Type::Up, at);
        test.RunFrames(1);
    }
    // Frames until the carousel rests (no animation), at most `limit`.
    int FramesToRest(int limit = 200) {
        // Returns 0 when nothing is animating; a result equal to the limit may mean the carousel
        // is still moving.
        int frames = 0;
        while (carousel->isScrollAnimating && frames < limit) {
            test.RunFrames(1);
            ++frames;
        }
        return frames;
    }

    engine::testing::TestEngine test;
    Carousel* carousel = nullptr;
    std::vector<std::pair<int, int>> quick;
    std::vector<std::pair<int, int>> confirmed;
    std::vector<std::pair<int, bool>> taps;
    // Neither an item index nor the carousel's own initial -1, so it shows that no initial index
    // was reported.
    int initIndex = -100;
};
