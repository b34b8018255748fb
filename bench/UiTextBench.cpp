// The UI's per-frame text work for one wrapped label with the real fonts: the Bunny Slope rule text
// of the setup screen (DejaVuSans-Bold at 65, centred, wrapped in a 1280 × 720 canvas) in Japanese
// and English. Each iteration is one UiSystem::BuildDrawList (layout and draw list, where the
// label wraps its text). The "changing" cases alternate two texts every frame, so every frame
// wraps anew. "draw layout" is what the UI renderer then does per frame with the drawn run: it sets
// the wrapped text's glyphs in the label's box. No window: glyphs are set on the CPU.

#include "engine/core/GameObject.h"
#include "engine/render/FontTextMeasurer.h"
#include "engine/render/TextLayout.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

const std::string kJapanese =
    "ジャンプすると、うさぎがゲレンデをぴょんと登るよ！止まるとすべり落ちちゃうし、上のほうほど速くすべるよ。"
    "どんどんジャンプして、時間切れのときにうさぎが高いところにいるほど高得点！";
const std::string kEnglish =
    "Jump to make your bunny hop up the snowy slope! Stop and it slides back down, faster near the top. "
    "Keep hopping: the higher your bunny is when time runs out, the more points you get!";

// One stretched, centred, wrapped label on a 1280 × 720 canvas.
struct RuleLabel {
    engine::testing::TestEngine test;
    engine::ui::Text* text = nullptr;

    explicit RuleLabel(const std::string& shown) {
        engine::ui::UiSystem::SetScreenSize({1280.0f, 720.0f});
        engine::ui::UiSystem::SetTextMeasurer(std::make_shared<engine::FontTextMeasurer>());
        test.LoadScene([](engine::Scene&) {});
        engine::GameObject& canvas = engine::GameObject::Create("Canvas");
        canvas.AddComponent<engine::ui::Canvas>();
        engine::GameObject& object = engine::GameObject::Create("Text", &canvas);
        auto& rect = engine::ui::RectTransform::Of(object);
        rect.SetAnchorMin({0.0f, 0.0f});
        rect.SetAnchorMax({1.0f, 1.0f});
        rect.SetOffsetMin({0.0f, 0.0f});
        rect.SetOffsetMax({0.0f, 0.0f});
        text = &object.AddComponent<engine::ui::Text>();
        text->SetFont("DejaVuSans-Bold");
        text->SetFontSize(65.0f);
        text->SetAlignment(engine::ui::Text::Alignment::Center);
        text->SetText(shown);
        engine::ui::UiSystem::BuildDrawList();  // glyphs rasterised before timing
    }
    ~RuleLabel() { engine::ui::UiSystem::SetTextMeasurer(nullptr); }
};

void BM_UiTextFrame(benchmark::State& state) {
    RuleLabel label(state.range(0) ? kJapanese : kEnglish);
    for (auto _ : state) benchmark::DoNotOptimize(engine::ui::UiSystem::BuildDrawList());
    state.SetLabel(state.range(0) ? "ja" : "en");
}
BENCHMARK(BM_UiTextFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_UiTextFrameChanging(benchmark::State& state) {
    const std::string& shown = state.range(0) ? kJapanese : kEnglish;
    const std::string other = shown + "!";
    RuleLabel label(shown);
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        label.text->SetText(flip ? other : shown);
        benchmark::DoNotOptimize(engine::ui::UiSystem::BuildDrawList());
    }
    state.SetLabel(state.range(0) ? "ja" : "en");
}
BENCHMARK(BM_UiTextFrameChanging)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_UiTextDrawLayout(benchmark::State& state) {
    RuleLabel label(state.range(0) ? kJapanese : kEnglish);
    const std::string wrapped = label.text->displayedText();
    engine::ui::TextStyle uiStyle;
    uiStyle.fontName = label.text->font();
    uiStyle.fontSize = label.text->fontSize();
    engine::TextStyle style = engine::FontTextMeasurer::ToTextStyle(uiStyle);
    style.alignment = engine::TextAlignment::Center;
    for (auto _ : state) benchmark::DoNotOptimize(engine::TextLayout::Layout(wrapped, style, {1280.0f, 720.0f}));
    state.SetLabel(state.range(0) ? "ja" : "en");
}
BENCHMARK(BM_UiTextDrawLayout)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
