// A finished game gives its memory back when its scene is unloaded: the scene's objects own the
// textures, sounds and meshes the game made or loaded, and nothing outside keeps them, so there is
// no cache of unused assets left to release after a match.
#include "app/AppOptions.h"
#include "app/GameScenes.h"
#include "engine/core/SceneManager.h"
#include "engine/testing/TestEngine.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's allocator statistics (its runtime has no header of them for GCC).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace app {
namespace {

// Bytes the allocator has handed out and not had back.
int64_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<int64_t>(__sanitizer_get_current_allocated_bytes());
#else
    malloc_trim(0);
    return static_cast<int64_t>(mallinfo2().uordblks);
#endif
}

constexpr int64_t kMiB = 1024 * 1024;

TEST(GameSceneMemoryTest, AnUnloadedGameGivesItsMemoryBackAndRepeatedGamesDoNotAccumulate) {
    RegisterGameScenes(AppOptions{});
    engine::testing::TestEngine test;
    test.LoadScene([](engine::Scene& scene) { scene.CreateGameObject("Landing"); }, "Landing");
    test.RunFrames(2);
    for (const char* game : {"EggDrop", "CatStack"}) {
        SCOPED_TRACE(game);
        const int64_t base = HeapInUse();
        std::vector<int64_t> loaded;
        std::vector<int64_t> unloaded;
        for (int round = 0; round < 3; ++round) {
            engine::SceneLoadOperation load = test.scenes().LoadSceneAsync(game, engine::LoadSceneMode::Additive);
            for (int i = 0; i < 600 && !load.isDone(); ++i) test.RunFrames(1);
            ASSERT_TRUE(load.isDone());
            test.RunFrames(60);  // a second of play
            loaded.push_back(HeapInUse());
            engine::SceneLoadOperation unload = test.scenes().UnloadSceneAsync(game);
            for (int i = 0; i < 600 && !unload.isDone(); ++i) test.RunFrames(1);
            ASSERT_TRUE(unload.isDone());
            test.RunFrames(10);
            unloaded.push_back(HeapInUse());
        }
        // The first game also makes what the process keeps once made (fonts' glyph atlases, loaded
        // definitions): the later games are measured from its end.
        EXPECT_LT(unloaded[0] - base, kMiB);
        for (size_t round = 1; round < loaded.size(); ++round) {
            SCOPED_TRACE(round);
            const int64_t footprint = loaded[round] - unloaded[0];
            EXPECT_GT(footprint, kMiB) << "a running game holds its textures, sounds and meshes";
            EXPECT_LT(unloaded[round] - unloaded[0], footprint / 20) << "at least 95% given back at the unload";
        }
    }
}

}  // namespace
}  // namespace app
