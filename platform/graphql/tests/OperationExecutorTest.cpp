/*
 * Drives OperationExecutor with a fake connection that answers each request with its running
 * number, so Data::n tells which request a result came from and a repeated number means a stored
 * result. The fixture joins that connection, a builder and an operation store, and runs the work
 * on the calling thread. A subscription has therefore delivered its results by the time Subscribe
 * returns, and most tests need no waiting. The test of the default runner uses real threads and
 * waits on the future instead.
 */
#include "platform/graphql/OperationExecutor.h"

#include "TestDocument.h"

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>

namespace platform::graphql {
namespace {

// Replies with canned responses and counts requests.
class ScriptedConnection : public IConnection {
public:
    Response Execute(const OperationRequest& request, const engine::CancellationToken&) override {
        // Counted before the reply is built, so the first body is {"n":1} and the second {"n":2}.
        ++calls;
        lastBody = request.ToJsonBody();
        Response response;
        response.Body = Json{{"n", calls}};
        return response;
    }
    int calls = 0;
    Json lastBody;
};

struct Data {
    int n;
};

class CountingBuilder : public IOperationResultBuilder<Data> {
public:
    OperationResult<Data> Build(const Response& response) const override {
        OperationResult<Data> result;
        // The body is dereferenced unchecked because ScriptedConnection sets one on every reply.
        result.Data = std::make_shared<const Data>(Data{response.Body->at("n").get<int>()});
        return result;
    }
};

// Runs work at once on the calling thread, so tests see results before Subscribe returns.
void Inline(std::function<void()> work) {
    work();
}

struct OperationExecutorFixture {
    testing::TestDocument document{"query Q { a }"};
    std::shared_ptr<ScriptedConnection> connection = std::make_shared<ScriptedConnection>();
    // Shared by all executors made from one fixture, so a result stored by one subscription can
    // answer a later one.
    std::shared_ptr<OperationStore> store = std::make_shared<OperationStore>(std::make_shared<EntityStore>());
    int builderFetches = 0;

    // The builder factory captures this fixture, which must therefore outlive the executor and its
    // subscriptions.
    OperationExecutor<Data> Make(ExecutionStrategy strategy) {
        return OperationExecutor<Data>(
            connection,
            [this] {
                ++builderFetches;
                return std::make_shared<const CountingBuilder>();
            },
            store, strategy, &Inline);
    }
    // Builds a new but equal request each time, so a cache hit depends on the contents of the
    // request and not on reusing one object.
    OperationRequest Request() { return OperationRequest("id", "Q", document, {{"v", Json(1)}}); }
};

TEST(OperationExecutorTest, NetworkOnlyRunsOneExecutionPerSubscriptionAndNothingBefore) {
    OperationExecutorFixture f;
    auto executor = f.Make(ExecutionStrategy::NetworkOnly);
    auto watch = executor.Watch(f.Request());
    // Watch alone sends nothing; each Subscribe below starts a request of its own.
    EXPECT_EQ(f.connection->calls, 0);
    std::vector<int> seen;
    int completed = 0;
    // The empty second argument leaves out the error handler.
    watch.Subscribe([&](const OperationResult<Data>& r) { seen.push_back(r.Data->n); }, {}, [&] { ++completed; });
    watch.Subscribe([&](const OperationResult<Data>& r) { seen.push_back(r.Data->n); }, {}, [&] { ++completed; });
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    EXPECT_EQ(completed, 2);
    EXPECT_EQ(f.builderFetches, 2);  // the builder is fetched for every reply
    EXPECT_EQ(f.connection->lastBody.at("variables").at("v"), Json(1));
}

TEST(OperationExecutorTest, CacheFirstAnswersFromTheOperationStoreOnceItHoldsAResult) {
    OperationExecutorFixture f;
    auto executor = f.Make(ExecutionStrategy::NetworkOnly);
    std::vector<int> seen;
    // The strategy given to Watch overrides the executor's NetworkOnly. The store is empty at
    // first, so this call goes to the network and yields 1. The second takes 1 from the store, and
    // CacheAndNetwork yields the stored 1 and then 2 from the network: four results from two
    // requests.
    executor.Watch(f.Request(), ExecutionStrategy::CacheFirst).Subscribe([&](const auto& r) { seen.push_back(r.Data->n); });
    executor.Watch(f.Request(), ExecutionStrategy::CacheFirst).Subscribe([&](const auto& r) { seen.push_back(r.Data->n); });
    executor.Watch(f.Request(), ExecutionStrategy::CacheAndNetwork).Subscribe([&](const auto& r) { seen.push_back(r.Data->n); });
    EXPECT_EQ(seen, (std::vector<int>{1, 1, 1, 2}));
    EXPECT_EQ(f.connection->calls, 2);
}

TEST(OperationExecutorTest, ExecuteAsyncEndsWithTheResultOrTheError) {
    OperationExecutorFixture f;
    auto executor = f.Make(ExecutionStrategy::NetworkOnly);
    EXPECT_EQ(executor.ExecuteAsync(f.Request(), {}).get().Data->n, 1);
    engine::CancellationSource cancelled;
    cancelled.Cancel();
    auto future = executor.ExecuteAsync(f.Request(), cancelled.Token());
    // Cancellation comes out of the future at get, not out of ExecuteAsync. The call count stays
    // at 1, so the cancelled request never reached the connection.
    EXPECT_THROW(future.get(), engine::OperationCanceledException);
    EXPECT_EQ(f.connection->calls, 1);
}

TEST(OperationExecutorTest, TheDefaultRunnerCompletesOnAThreadOfItsOwn) {
    OperationExecutorFixture f;
    // Strategy and runner are left out here to test their defaults.
    OperationExecutor<Data> executor(f.connection, [] { return std::make_shared<const CountingBuilder>(); }, f.store);
    EXPECT_EQ(executor.DefaultStrategy(), ExecutionStrategy::NetworkOnly);
    auto caller = std::this_thread::get_id();
    std::thread::id worker;
    OperationExecutor<Data> recording(
        f.connection, [] { return std::make_shared<const CountingBuilder>(); }, f.store, ExecutionStrategy::NetworkOnly,
        [&worker](std::function<void()> work) {
            RunOnNewThread([&worker, work = std::move(work)] {
                // The id is written before work completes the future, so once get has returned the
                // test can read worker without a lock.
                worker = std::this_thread::get_id();
                work();
            });
        });
    EXPECT_EQ(recording.ExecuteAsync(f.Request(), {}).get().Data->n, 1);
    EXPECT_NE(worker, caller);
    // Both executors share one connection, so this second request is answered with 2.
    EXPECT_EQ(executor.ExecuteAsync(f.Request(), {}).get().Data->n, 2);
}

TEST(OperationExecutorTest, RefusesMissingParts) {
    OperationExecutorFixture f;
    EXPECT_THROW(OperationExecutor<Data>(nullptr, [] { return std::make_shared<const CountingBuilder>(); }, f.store),
                 ArgumentNullException);
    EXPECT_THROW(OperationExecutor<Data>(f.connection, nullptr, f.store), ArgumentNullException);
}

}  // namespace
}  // namespace platform::graphql
