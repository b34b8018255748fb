/*
 * Checks that a LogBreakerDriver has given each of its two conveyor belts a configuration one
 * frame after the scene loads. The one test runs twice, first without a metagame config and then
 * with one, each time in a fresh engine. The scene callback builds the belts and the driver that
 * refers to them, and the checks then read what the driver wrote into the belts.
 */
#include "minigames/logbreaker/LogBreakerDriver.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/testing/TestEngine.h"
#include "engine/time/Time.h"
#include "gameruntime/definitions/BestOfNMetagameConfig.h"
#include "minigames/common/ConveyorBelt.h"

#include <gtest/gtest.h>

namespace Fizzmoor::LogBreaker {
namespace {

TEST(LogBreakerDriverTest, StartsBothBeltsOverTheGamesDurationOnePerPlayer) {
    struct Case {
        std::shared_ptr<BestOfNMetagameConfig> config;
        int duration;
    };
    auto custom = std::make_shared<BestOfNMetagameConfig>();
    custom->defaultGameDuration = 45;
    // Without a config the length must be 30. The custom value is 45, so a driver that ignored its
    // config would fail the second case.
    for (const Case& c : {Case{nullptr, 30}, Case{custom, 45}}) {
        engine::testing::TestEngine engine;
        std::array<Fizzmoor::Common::ConveyorBelt*, 2> belts{};
        engine.RunFrames(3);
        engine.LoadScene([&](engine::Scene& scene) {
            for (int i = 0; i < 2; ++i) {
                engine::GameObject& object = scene.CreateGameObject(i == 0 ? "Belt1" : "Belt2");
                object.AddComponent<engine::Rigidbody2D>().SetBodyType(engine::RigidbodyType2D::Kinematic);
                object.AddComponent<engine::BoxCollider2D>();
                belts[static_cast<size_t>(i)] = &object.AddComponent<Fizzmoor::Common::ConveyorBelt>();
            }
            auto& driver = scene.CreateGameObject("Driver").AddComponent<LogBreakerDriver>();
            // The order matters: the belt at index i is expected to carry playerIndex i.
            driver.playerConveyorBelts = {belts[0], belts[1]};
            driver.metagameConfig = c.config;
        });
        // The start time has to lie between this reading and the one taken after the frame, so the
        // test doesn't depend on how long a frame is.
        const double loaded = engine::Time::time();
        engine.RunFrames(1);
        for (int i = 0; i < 2; ++i) {
            const auto& config = belts[static_cast<size_t>(i)]->configuration;
            // An assertion rather than an expectation, because the checks below dereference the
            // configuration.
            ASSERT_TRUE(config) << "belt " << i;
            EXPECT_EQ(config->playerIndex, i);
            EXPECT_EQ(config->gameDuration, c.duration);
            EXPECT_TRUE(config->playSfx);
            EXPECT_GE(config->startTime, loaded);
            EXPECT_LE(config->startTime, engine::Time::time());
        }
    }
}

}  // namespace
}  // namespace Fizzmoor::LogBreaker
