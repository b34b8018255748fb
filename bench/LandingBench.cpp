// One frame of the landing with its full gallery, headless at 1280x720 (SDL's offscreen driver,
// Mesa's software rasteriser): the five drawn tiles on the carousel kept moving from tile to tile,
// the pagination row, the intro label and the render, waited on until the GPU is done. The stores
// are scratch files. Reported as milliseconds per frame (target: under 8).

#include "bench/FrameTimes.h"

#include "engine/render/RenderSystem.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/storage/SaveFileStore.h"
#include "engine/testing/TestEngine.h"
#include "foundation/storage/PlayerPrefsStore.h"
#include "foundation/storage/SaveFileUtils.h"
#include "landing/analytics/PartyMetagameAnalyticsTracker.h"
#include "landing/landingview/PartyGameViewManager.h"
#include "landing/landingview/PartyLandingScene.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

namespace {

void BM_LandingFrameFullGallery(benchmark::State& state) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("jh-landing-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    {
        engine::PreferenceStore prefs(folder / "prefs.sqlite");
        engine::SaveFileStore saveFile(folder / "SaveFile.json");
        PlayerPrefsStore::UseStore(&prefs);
        SaveFileUtils::UseStore(&saveFile);
        engine::testing::TestEngine test;
        engine::WindowSettings settings;
        settings.width = 1280;
        settings.height = 720;
        settings.headless = true;
        engine::RenderSystem render(test.engine(), settings);
        test.LoadScene([](engine::Scene& scene) {
            scene.CreateGameObject("Trackers").AddComponent<Fizzmoor::Common::PartyMetagameAnalyticsTracker>();
            Fizzmoor::Common::PartyLandingScene::Build(scene, {});
        });
        test.RunFrames(60);
        render.Finish();
        auto* landing = test.scenes().FindFirst<Fizzmoor::Common::PartyGameViewManager>(false);
        Fizzmoor::Common::GallerySelectionManager* carousel =
            landing && landing->metaGameListView ? landing->metaGameListView->galleryManager() : nullptr;
        int target = 0;
        jhbench::FrameTimes frames;
        for (auto _ : state) {
            const auto frameStart = jhbench::FrameTimes::Clock::now();
            if (carousel && !carousel->isScrollAnimating) {
                target = (target + 1) % static_cast<int>(carousel->items.size());
                carousel->ShowItem(target, true);
            }
            test.RunFrames(1);
            render.Finish();
            frames.Add(jhbench::FrameTimes::Clock::now() - frameStart);
        }
        frames.Report(state);
        state.counters["tiles"] = carousel ? static_cast<double>(carousel->items.size()) : 0.0;
        SaveFileUtils::UseStore(nullptr);
        PlayerPrefsStore::UseStore(nullptr);
    }
    std::filesystem::remove_all(folder);
}

// Real time: the software rasteriser draws on threads of its own.
BENCHMARK(BM_LandingFrameFullGallery)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The main: RenderBenchMain.cpp, with the rasteriser as the game runs it.
