/*
 * Exercises the entity store through its update sessions, snapshots and observers. Each test
 * commits writes with Update and then checks the version and entities of the current snapshot.
 * Together they fix the contract that an update is applied as a whole or not at all, and that a
 * snapshot already taken keeps its contents.
 */
#include "platform/graphql/EntityStore.h"

#include "platform/graphql/Exceptions.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace platform::graphql {
namespace {

struct Thing {
    std::string name;
};

// Builds ids of one type name, so tests tell entities apart by the value alone.
EntityId Id(const char* value) {
    return EntityId("Thing", Json(value));
}

TEST(EntityStoreTest, AnUpdateSeesItsOwnWritesAndCommitsAtTheNextVersion) {
    EntityStore store;
    EXPECT_EQ(store.CurrentSnapshot().Version(), 0u);
    store.Update([](EntityStoreUpdateSession& session) {
        // The session already reports the version it will commit as, 1, while the store started at
        // 0.
        EXPECT_EQ(session.CurrentSnapshot().Version(), 1u);
        session.SetEntity(Id("a"), std::make_shared<const Thing>(Thing{"first"}));
        // Stops the lambda on null, before the next lookup is dereferenced; ASSERT macros need a
        // function returning void, which this lambda is.
        ASSERT_NE(session.CurrentSnapshot().GetEntity<Thing>(Id("a")), nullptr);
        session.SetEntity(Id("a"), std::make_shared<const Thing>(Thing{"second"}));
        EXPECT_EQ(session.CurrentSnapshot().GetEntity<Thing>(Id("a"))->name, "second");
    });
    EntityStoreSnapshot snapshot = store.CurrentSnapshot();
    EXPECT_EQ(snapshot.Version(), 1u);
    EXPECT_EQ(snapshot.GetEntity<Thing>(Id("a"))->name, "second");
    EXPECT_EQ(snapshot.GetEntity<int>(Id("a")), nullptr);  // another kind is not found
}

TEST(EntityStoreTest, AnUpdateThatWritesNothingStillAdvancesTheVersion) {
    EntityStore store;
    EntityStoreSnapshot start = store.CurrentSnapshot();
    store.Update([](EntityStoreUpdateSession&) {});
    store.Update([](EntityStoreUpdateSession&) {});
    EXPECT_EQ(store.CurrentSnapshot().Version(), 2u);
    // The version moved from 0 to 2, yet the entities count as the same, so a version change alone
    // does not prove that data changed.
    EXPECT_TRUE(store.CurrentSnapshot().HoldsSameEntitiesAs(start));
    store.Update([](EntityStoreUpdateSession& s) { s.SetEntity(Id("a"), std::make_shared<const Thing>(Thing{"x"})); });
    EXPECT_FALSE(store.CurrentSnapshot().HoldsSameEntitiesAs(start));
}

TEST(EntityStoreTest, AFailedUpdateLeavesTheStoreAndPublishedSnapshotsUnchanged) {
    EntityStore store;
    store.Update([](EntityStoreUpdateSession& s) { s.SetEntity(Id("a"), std::make_shared<const Thing>(Thing{"kept"})); });
    EntityStoreSnapshot before = store.CurrentSnapshot();
    int published = 0;
    store.AddObserver([&](const EntityStoreSnapshot&, const std::set<EntityId>&) { ++published; });
    // Both writes happen before the throw, so the test covers an overwritten entity and a new one.
    // The exception must also reach the caller of Update.
    EXPECT_THROW(store.Update([](EntityStoreUpdateSession& s) {
        s.SetEntity(Id("a"), std::make_shared<const Thing>(Thing{"lost"}));
        s.SetEntity(Id("b"), std::make_shared<const Thing>(Thing{"lost"}));
        throw std::runtime_error("reply broken");
    }), std::runtime_error);
    // Observers hear only of committed updates.
    EXPECT_EQ(published, 0);
    EXPECT_EQ(store.CurrentSnapshot().Version(), 1u);
    EXPECT_EQ(store.CurrentSnapshot().GetEntity<Thing>(Id("a"))->name, "kept");
    EXPECT_EQ(store.CurrentSnapshot().GetEntity<Thing>(Id("b")), nullptr);

    // The next successful update must not show through the snapshot taken earlier.
    store.Update([](EntityStoreUpdateSession& s) { s.SetEntity(Id("a"), std::make_shared<const Thing>(Thing{"new"})); });
    EXPECT_EQ(before.GetEntity<Thing>(Id("a"))->name, "kept");  // snapshots never change
}

TEST(EntityStoreTest, ObserversGetTheCommittedSnapshotAndTheWrittenIds) {
    EntityStore store;
    std::set<EntityId> ids;
    uint64_t version = 0;
    // The results are read right after Update returns, so the test relies on observers having run
    // by then.
    store.AddObserver([&](const EntityStoreSnapshot& snapshot, const std::set<EntityId>& written) {
        version = snapshot.Version();
        ids = written;
    });
    // Writing the same id twice must report it once, with a single version step.
    store.Update([](EntityStoreUpdateSession& s) {
        s.SetEntity(Id("a"), std::make_shared<const Thing>(Thing{"x"}));
        s.SetEntity(Id("a"), std::make_shared<const Thing>(Thing{"y"}));
    });
    EXPECT_EQ(version, 1u);
    EXPECT_EQ(ids, (std::set<EntityId>{Id("a")}));
}

// A JSON null value is refused. Equality needs both the type name and the value to match, so "abc"
// under "User" and under "Survey" are different ids.
TEST(EntityIdTest, BothPartsAreRequired) {
    EXPECT_THROW(EntityId("User", Json()), ArgumentNullException);
    EXPECT_EQ(EntityId("User", Json("abc")), EntityId("User", Json("abc")));
    EXPECT_FALSE(EntityId("User", Json("abc")) == EntityId("Survey", Json("abc")));
}

}  // namespace
}  // namespace platform::graphql
