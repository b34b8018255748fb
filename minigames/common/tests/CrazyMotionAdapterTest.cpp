/*
 * Checks how an adapter turns single energy measurements into a current energy, an accumulated
 * charge and a row of lit segments. Measure invokes the detector's event by hand, so the tests
 * choose the exact energy, and the adapter's fields are read straight afterwards. Expiry and the
 * segment display depend on time, so those tests run frames of a fixed 0.02 s.
 */
#include "minigames/common/CrazyMotionAdapter.h"

#include "bodytracking/motion/CrazyMotionDetector.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace Fizzmoor::Common {
namespace {

constexpr double kCrazyMotionAdapterFrame = 1.0 / 50.0;

class CrazyMotionAdapterTest : public ::testing::Test {
protected:
    CrazyMotionAdapterTest() {
        engine.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& object = scene.CreateGameObject("Adapter");
            detector = &object.AddComponent<Lumo::CrazyMotionDetector>();
            adapter = &object.AddComponent<CrazyMotionAdapter>();
            adapter->crazyMotionDetector = detector;
            for (int i = 0; i < 10; ++i) segments.push_back(&scene.CreateGameObject("Segment", &object));
            for (engine::GameObject* segment : segments) adapter->totalEnergyElements.emplace_back(segment);
        });
        // One frame passes before the first Measure, so that start-up work tied to a frame is
        // done.
        engine.RunFrames(1, kCrazyMotionAdapterFrame);
    }

    void Measure(float energy) { detector->captureDetection.Invoke(Lumo::CrazyMotionDetection{energy, energy, 0, 0}); }

    std::vector<bool> Lit() const {
        std::vector<bool> lit;
        for (engine::GameObject* segment : segments) lit.push_back(segment->activeSelf());
        return lit;
    }

    engine::testing::TestEngine engine;
    Lumo::CrazyMotionDetector* detector = nullptr;
    CrazyMotionAdapter* adapter = nullptr;
    std::vector<engine::GameObject*> segments;
};

TEST_F(CrazyMotionAdapterTest, EachMeasurementChargesByItsEnergyAboveTheThresholdCappedAtTen) {
    struct Case {
        const char* name;
        float start;
        float measured;
        float energy;
        float total;
    };
    // The energy and the charge have separate limits: a measurement of 25 is shown as 25 but
    // charges only 10, and 995 + 10 stops at 1000. NaN needs its own case because each ordered
    // comparison with it is false, and once added it would turn the whole charge into NaN.
    const Case cases[] = {
        {"below the threshold adds nothing", 0.0f, 1.9f, 0.0f, 0.0f},
        {"the threshold itself counts", 0.0f, 2.0f, 2.0f, 2.0f},
        {"one measurement adds at most 10", 0.0f, 25.0f, 25.0f, 10.0f},
        {"the charge stops at 1000", 995.0f, 10.0f, 10.0f, 1000.0f},
        {"a measurement that is not a number adds nothing", 10.0f, std::numeric_limits<float>::quiet_NaN(), 0.0f, 10.0f},
    };
    for (const Case& c : cases) {
        // The charge is set directly, so the cases do not depend on each other.
        adapter->totalEnergy = c.start;
        std::vector<float> fractions;
        auto subscription = adapter->onTotalPowerPercentUpdated.Subscribe([&](float f) { fractions.push_back(f); });
        Measure(c.measured);
        // The handler refers to a vector local to this pass, so it has to be removed before the
        // pass ends.
        subscription.Dispose();
        EXPECT_FLOAT_EQ(adapter->energy, c.energy) << c.name;
        EXPECT_FLOAT_EQ(adapter->totalEnergy, c.total) << c.name;
        // Exactly one update is expected for each measurement, even for one that adds nothing.
        ASSERT_EQ(fractions.size(), 1u) << c.name;
        EXPECT_FLOAT_EQ(fractions[0], c.total / 1000.0f) << c.name;
    }
}

TEST_F(CrazyMotionAdapterTest, TheEnergyReadsZeroOnceNoMeasurementCameForMoreThanTheExpiry) {
    Measure(8.0f);
    // The expiry is a strict limit: ten frames make 0.2 s and keep the reading, the eleventh makes
    // 0.22 s and clears it.
    engine.RunFrames(10, kCrazyMotionAdapterFrame);  // 0.2 s: not more than the expiry yet
    EXPECT_FLOAT_EQ(adapter->energy, 8.0f);
    engine.RunFrames(1, kCrazyMotionAdapterFrame);
    EXPECT_FLOAT_EQ(adapter->energy, 0.0f);
    EXPECT_FLOAT_EQ(adapter->totalEnergy, 8.0f) << "the charge stays";
}

TEST_F(CrazyMotionAdapterTest, AfterStopNoMeasurementCounts) {
    Measure(5.0f);
    adapter->Stop();
    // If this one still counted, the charge would be 14.
    Measure(9.0f);
    EXPECT_FLOAT_EQ(adapter->totalEnergy, 5.0f);
}

TEST_F(CrazyMotionAdapterTest, TheSegmentsShowTheChargeUpToTheTruncatedLevel) {
    adapter->updateDebugUI = true;
    struct Case {
        float total;
        int lit;
    };
    // Ten segments: k = f x 9, truncated; segments 0..k are on.
    const Case cases[] = {{500.0f, 5}, {0.1f, 0}, {0.2f, 1}, {999.0f, 9}, {1000.0f, 10}};
    // 500 gives 0.5 x 9 = 4.5, so k = 4 and five segments light. 999 gives 8.99, so k = 8 and nine
    // light; the tenth needs the full 1000. Both 0.1 and 0.2 truncate to k = 0, yet 0.1 must light
    // none: a charge that close to empty shows as empty.
    for (const Case& c : cases) {
        adapter->totalEnergy = c.total;
        engine.RunFrames(14, kCrazyMotionAdapterFrame);  // past the 0.25 s interval
        std::vector<bool> expected(10, false);
        for (int i = 0; i < c.lit; ++i) expected[size_t(i)] = true;
        EXPECT_EQ(Lit(), expected) << "charge " << c.total;
    }
}

}  // namespace
}  // namespace Fizzmoor::Common
