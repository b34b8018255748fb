/*
 * Checks the stream operators by pushing values through subjects and comparing what comes out at
 * the far end. Single-stream operators share a table of inputs and results; throttling uses a
 * hand-driven clock, and combining uses several subjects. Subjects do not replay, so each test
 * subscribes before it pushes. Delivery is synchronous here, so results can be checked right after
 * a push.
 */
#include "engine/reactive/Observable.h"
#include "engine/reactive/Subject.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace engine {
namespace {

// One table row: `apply` wraps the source in the operator under test. `expectCompleted` is true
// for operators that end the stream themselves, since the loop checks it before the subject
// completes.
struct OperatorCase {
    const char* name;
    std::function<Observable<int>(Observable<int>)> apply;
    std::vector<int> input;
    std::vector<int> expected;
    bool expectCompleted;
};

TEST(OperatorsTest, SingleStreamOperators) {
    // The inputs separate near neighbours. In "distinct until changed" the final 1 passes because
    // just the previous value, 2, is compared; in "skip while" the final 1 passes because the
    // predicate is no longer asked after 3 failed it.
    const OperatorCase cases[] = {
        {"where", [](Observable<int> s) { return s.Where([](const int& v) { return v % 2 == 0; }); }, {1, 2, 3, 4}, {2, 4}, false},
        {"select", [](Observable<int> s) { return s.Select([](const int& v) { return v * 10; }); }, {1, 2}, {10, 20}, false},
        {"distinct until changed", [](Observable<int> s) { return s.DistinctUntilChanged(); }, {1, 1, 2, 2, 1}, {1, 2, 1}, false},
        {"skip", [](Observable<int> s) { return s.Skip(2); }, {1, 2, 3, 4}, {3, 4}, false},
        {"skip while", [](Observable<int> s) { return s.SkipWhile([](const int& v) { return v < 3; }); }, {1, 2, 3, 1}, {3, 1}, false},
        {"first", [](Observable<int> s) { return s.First(); }, {5, 6}, {5}, true},
        {"first matching", [](Observable<int> s) { return s.First([](const int& v) { return v > 5; }); }, {5, 6, 7}, {6}, true},
        {"take", [](Observable<int> s) { return s.Take(2); }, {1, 2, 3}, {1, 2}, true},
    };
    for (const OperatorCase& c : cases) {
        Subject<int> subject;
        std::vector<int> seen;
        bool completed = false;
        auto subscription = c.apply(subject.AsObservable())
                                .Subscribe([&](const int& v) { seen.push_back(v); }, {}, [&] { completed = true; });
        for (int value : c.input) subject.OnNext(value);
        EXPECT_EQ(seen, c.expected) << c.name;
        EXPECT_EQ(completed, c.expectCompleted) << c.name;
        if (c.expectCompleted) {
            // Completion alone is not enough: on its last value Take also disposes its upstream
            // subscription, which removes the observer from the subject.
            EXPECT_FALSE(subject.HasObservers()) << c.name << ": source subscription still open";
        }
    }
}

TEST(OperatorsTest, ThrottleFirstPassesOneValuePerWindow) {
    double now = 0.0;
    Subject<int> subject;
    std::vector<int> seen;
    auto subscription = subject.AsObservable()
                            .ThrottleFirst(1.0, [&] { return now; })
                            .Subscribe([&](const int& v) { seen.push_back(v); });
    subject.OnNext(1);
    // The value 1 at time 0.0 closes the gate until 1.0, so 2 is dropped here. At exactly 1.0 the
    // gate is open again, 3 passes and moves it to 2.0; 4 at 1.9 is dropped and 5 at 2.1 passes.
    now = 0.5;
    subject.OnNext(2);
    now = 1.0;
    subject.OnNext(3);
    now = 1.9;
    subject.OnNext(4);
    now = 2.1;
    subject.OnNext(5);
    EXPECT_EQ(seen, (std::vector<int>{1, 3, 5}));
}

TEST(OperatorsTest, CombineLatestWaitsForEverySourceThenEmitsOnEachChange) {
    Subject<int> a;
    Subject<std::string> b;
    std::vector<std::string> seen;
    auto subscription =
        CombineLatest([](const int& x, const std::string& y) { return std::to_string(x) + y; }, a.AsObservable(), b.AsObservable())
            .Subscribe([&](const std::string& v) { seen.push_back(v); });
    a.OnNext(1);
    a.OnNext(2);
    // The first emission happens here and uses the latest number, giving "2x"; the earlier 1 was
    // overwritten while the other source was still empty.
    b.OnNext("x");
    a.OnNext(3);
    b.OnNext("y");
    EXPECT_EQ(seen, (std::vector<std::string>{"2x", "3x", "3y"}));
    subscription.Dispose();
    a.OnNext(4);
    EXPECT_EQ(seen.size(), 3u);
    // Disposing the combined subscription disposes the one held on each source, so the subject has
    // no observer left.
    EXPECT_FALSE(a.HasObservers());
}

TEST(OperatorsTest, CombineLatestOfFourCompletesWhenAllComplete) {
    Subject<bool> s1, s2, s3, s4;
    int emitted = 0;
    bool completed = false;
    auto subscription = CombineLatest([](bool a, bool b, bool c, bool d) { return a && b && c && d; }, s1.AsObservable(),
                                      s2.AsObservable(), s3.AsObservable(), s4.AsObservable())
                            .Subscribe([&](const bool&) { ++emitted; }, {}, [&] { completed = true; });
    s1.OnNext(true);
    s2.OnNext(true);
    s3.OnNext(true);
    EXPECT_EQ(emitted, 0);
    s4.OnNext(false);
    // Readiness depends on every source having a value, not on its truth, so the false from the
    // last source still produces an emission.
    EXPECT_EQ(emitted, 1);
    s1.OnCompleted();
    s2.OnCompleted();
    s3.OnCompleted();
    // Three of four completions leave the counter short of the number of sources; the fourth one
    // completes the result.
    EXPECT_FALSE(completed);
    s4.OnCompleted();
    EXPECT_TRUE(completed);
}

}  // namespace
}  // namespace engine
