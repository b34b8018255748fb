/*
 * Checks calls scheduled by method name on a component: when they run, what cancels them, and how
 * failures are reported. A Spawner registers three named methods in its constructor and records
 * the game time of each spawn. The fixture places one in a fresh scene, and the tests advance time
 * with fixed frame steps.
 */
#include "engine/testing/TestEngine.h"

#include <gtest/gtest.h>

namespace engine::testing {
namespace {

class Spawner : public Component {
public:
    Spawner() {
        RegisterInvokable("SignalSpawn", [this] { spawnTimes.push_back(Time::time()); });
        RegisterInvokable("EndSpawning", [this] { CancelInvoke("SignalSpawn"); });
        RegisterInvokable("Explode", [] { throw std::runtime_error("boom"); });
    }
    std::vector<double> spawnTimes;
};

class InvokeTest : public ::testing::Test {
protected:
    void SetUp() override {
        test.LoadScene([this](Scene& scene) { spawner = &scene.CreateGameObject("Spawner").AddComponent<Spawner>(); });
    }
    TestEngine test;
    Spawner* spawner = nullptr;
};

TEST_F(InvokeTest, RepeatingInvokeRunsEveryRateUntilCancelledByName) {
    spawner->InvokeRepeating("SignalSpawn", 0.5, 1.0);
    // Falls between the third spawn at 2.5 and a fourth due at 3.5. The 40 frames cover 4 seconds,
    // so a failed cancel would show up as an extra entry.
    spawner->Invoke("EndSpawning", 2.6);
    test.RunFrames(40, 0.1);
    ASSERT_EQ(spawner->spawnTimes.size(), 3u);
    EXPECT_NEAR(spawner->spawnTimes[0], 0.5, 1e-6);
    EXPECT_NEAR(spawner->spawnTimes[1], 1.5, 1e-6);
    EXPECT_NEAR(spawner->spawnTimes[2], 2.5, 1e-6);
    EXPECT_FALSE(spawner->IsInvoking("SignalSpawn"));
}

TEST_F(InvokeTest, TimeScaleZeroHoldsInvokesAndDeactivationDoesNot) {
    spawner->Invoke("SignalSpawn", 0.3);
    Time::SetTimeScale(0.0f);
    // A full second of frames passes, well beyond the 0.3 delay, but scaled time stands still.
    test.RunFrames(10, 0.1);
    EXPECT_TRUE(spawner->spawnTimes.empty());
    Time::SetTimeScale(1.0f);
    spawner->gameObject().SetActive(false);
    test.RunFrames(5, 0.1);
    EXPECT_EQ(spawner->spawnTimes.size(), 1u);
}

TEST_F(InvokeTest, CancelAllAndDestructionEndInvokes) {
    spawner->Invoke("SignalSpawn", 0.2);
    spawner->Invoke("EndSpawning", 0.2);
    EXPECT_TRUE(spawner->IsInvoking());
    spawner->CancelInvoke();
    EXPECT_FALSE(spawner->IsInvoking());
    spawner->InvokeRepeating("SignalSpawn", 0.2, 0.2);
    Destroy(spawner);
    test.RunFrames(10, 0.1);
    EXPECT_EQ(test.unobservedFailures(), 0);
}

TEST_F(InvokeTest, UnknownNameAndThrowingMethodAreLoggedWithTheObjectName) {
    spawner->Invoke("NoSuchMethod", 0.0);
    // The unknown name is reported by the Invoke call itself, before any frame runs.
    EXPECT_EQ(test.log().Count(LogLevel::Error, "no method 'NoSuchMethod'"), 1);
    EXPECT_TRUE(test.log().Contains("'Spawner'"));
    spawner->Invoke("Explode", 0.0);
    spawner->Invoke("SignalSpawn", 0.0);
    test.RunFrames(1, 0.1);
    EXPECT_EQ(test.log().Count(LogLevel::Error, "boom"), 1);
    EXPECT_EQ(spawner->spawnTimes.size(), 1u) << "a failing invoke does not stop the others";
}

}  // namespace
}  // namespace engine::testing
