/*
 * Checks the scene loader, the location rewrite and the size text against a fake content system,
 * with time moved by hand through RunFrames. Each test sets sizes, free space or errors on the
 * fake, calls the shared loader, and then compares three traces: what the stream's subscriber saw,
 * which analytics events were sent, and what was logged. The loader is shared between tests, so
 * its state is reset around each one. Downloads end only when a test calls Succeed or Fail and
 * then runs a frame.
 */
#include "landing/loading/AddressableSceneLoader.h"
#include "landing/loading/AddressableURLEvaluation.h"
#include "landing/loading/AddressablesUtils.h"
#include "landing/loading/tests/FakeSceneContentSystem.h"
#include "landing/testing/LandingServicesFixture.h"

#include <gtest/gtest.h>

namespace Fizzmoor::Common {
namespace {

// Sizes are given to the fake in bytes but free space in whole megabytes, so this factor links the
// two.
constexpr int64_t kMB = 1024 * 1024;
using Item = AddressableSceneLoader::DownloadItem;

// What a subscriber of a download stream saw.
struct StreamLog {
    std::vector<Item> items;
    std::string error;
    bool completed = false;
    engine::Subscription subscription;
};

class AddressableSceneLoaderTest : public LandingServicesFixture {
protected:
    void SetUp() override {
        LandingServicesFixture::SetUp();
        content = std::make_shared<FakeSceneContentSystem>();
        ISceneContentSystem::SetCurrent(content);
        // Comes after the fake is set and clears what an earlier test left in the shared loader,
        // such as a running download of the same key.
        AddressableSceneLoader::ResetLoadSceneState();
    }
    void TearDown() override {
        AddressableSceneLoader::ResetLoadSceneState();
        ISceneContentSystem::SetCurrent(nullptr);
        LandingServicesFixture::TearDown();
    }

    // Runs frames until the task ends, as nothing else moves it on. Result() throws for a faulted
    // task, so tests that expect a fault look at the task themselves.
    template <class T>
    T Await(engine::Task<T> task) {
        test->RunUntil([&] { return task.IsCompleted(); }, 10);
        EXPECT_TRUE(task.IsCompleted());
        return task.Result();
    }

    // Starts a download and records its stream. A caller may drop the returned log: the handlers
    // then do nothing, while the download goes on and still counts in the loader.
    std::shared_ptr<StreamLog> Download(const std::string& key) {
        auto log = std::make_shared<StreamLog>();
        auto stream = Await(AddressableSceneLoader::shared().DownloadSceneIfNeeded(key));
        // Weak: the log holds the subscription, which holds these handlers.
        std::weak_ptr<StreamLog> weak = log;
        log->subscription = stream.Subscribe(
            [weak](const Item& item) {
                if (auto l = weak.lock()) l->items.push_back(item);
            },
            [weak](std::exception_ptr error) {
                auto l = weak.lock();
                if (!l) return;
                // Rethrown to get at its text; a type outside std::exception would escape from
                // here.
                try {
                    std::rethrow_exception(error);
                } catch (const std::exception& e) {
                    l->error = e.what();
                }
            },
            [weak] {
                if (auto l = weak.lock()) l->completed = true;
            });
        return log;
    }

    std::shared_ptr<FakeSceneContentSystem> content;
};

TEST_F(AddressableSceneLoaderTest, TheDownloadStartsOnlyWhenTheNeededSpaceIsStrictlyBelowTheFreeSpace) {
    struct Case {
        const char* name;
        int64_t bytes;
        int32_t freeMB;
        bool starts;
    };
    // The rule is needed < free, on exact bytes: 10 MB against 10 fails, and so does one byte
    // more, while 11 is enough. Even a cached scene of 0 bytes fails with 0 MB free, because 0 < 0
    // is false.
    for (const Case& c : {Case{"equal fails", 10 * kMB, 10, false}, Case{"one MB more starts", 10 * kMB, 11, true},
                          Case{"fraction over fails", 10 * kMB + 1, 10, false},
                          Case{"cached with no space fails", 0, 0, false}, Case{"cached with 1 MB starts", 0, 1, true}}) {
        // The cases share one key, so without the reset a case after a started download would be
        // refused as already downloading.
        AddressableSceneLoader::ResetLoadSceneState();
        product->ClearRecords();
        content->sizes["Key"] = c.bytes;
        content->freeMB = c.freeMB;
        content->downloads.clear();
        auto log = Download("Key");
        EXPECT_EQ(content->downloads.count("Key") == 1, c.starts) << c.name;
        if (!c.starts) {
            EXPECT_EQ(log->error, "Not enough space to download") << c.name;
            ASSERT_EQ(Events("addressable_scene_download_failed").size(), 1u) << c.name;
            auto failed = Events("addressable_scene_download_failed")[0];
            EXPECT_EQ(failed["exception"], "Not enough space to download") << c.name;
            EXPECT_TRUE(failed.contains("download_size_in_mb")) << c.name;
            // No time is reported because the download never began.
            EXPECT_FALSE(failed.contains("time_in_second")) << c.name;
        } else {
            EXPECT_EQ(log->error, "") << c.name;
            EXPECT_EQ(EventNames(), (std::vector<std::string>{"addressable_attempt_scene_download",
                                                              "addressable_start_scene_download"}))
                << c.name;
        }
    }
}

TEST_F(AddressableSceneLoaderTest, RunningDownloadsCountAgainstTheSameFreeSpace) {
    content->freeMB = 10;
    content->sizes["First"] = 6 * kMB;
    content->sizes["Second"] = 4 * kMB;
    Download("First");
    ASSERT_EQ(content->downloads.count("First"), 1u);
    auto second = Download("Second");
    EXPECT_EQ(second->error, "Not enough space to download") << "6 + 4 MB is not below 10 MB";
    // The running 6 MB stay reserved: 6 + 4 = 10, and 10 is not below 10.
    EXPECT_EQ(Events("addressable_scene_download_failed").back()["total_space_needed_in_mb"], 10.0);
    EXPECT_TRUE(test->log().Contains(
        "[Addressable] Available space: 10MB, Second's size: 4MB, total space needed: 10MB"));

    // With one more megabyte 10 < 11 holds. The same key can be asked for again because the
    // refusal left no running download behind.
    content->freeMB = 11;
    auto third = Download("Second");
    EXPECT_EQ(third->error, "");
    EXPECT_EQ(Events("addressable_start_scene_download").back()["total_space_needed_in_mb"], 10.0);
    EXPECT_EQ(Events("addressable_start_scene_download").back()["available_space_in_mb"], 11.0);
}

TEST_F(AddressableSceneLoaderTest, ProgressEveryTenthSecondThenCompletionWithTheWholeSeconds) {
    content->sizes["PartyLanding"] = 2 * kMB;
    auto log = Download("PartyLanding");
    test->RunFrames(5, 0.01);  // 0.05 s: no tick yet
    EXPECT_TRUE(log->items.empty());
    // 0.05 s + 0.06 s = 0.11 s, just past the first tick at 0.1 s.
    test->RunFrames(6, 0.01);
    ASSERT_EQ(log->items.size(), 1u);
    EXPECT_EQ(log->items[0].status, engine::OperationStatus::None);
    content->Progress("PartyLanding", kMB);
    // Another 0.12 s makes 0.23 s, which passes the tick at 0.2 s and no other, so exactly one
    // item is added. It carries the new progress, 1 of 2 MB.
    test->RunFrames(12, 0.01);
    ASSERT_EQ(log->items.size(), 2u);
    EXPECT_FLOAT_EQ(log->items[1].download.Percent(), 0.5f);
    EXPECT_TRUE(test->log().Contains("[Addressable] Downloading PartyLanding: 50%"));

    test->RunFrames(749, 0.1);  // 75 s in all
    content->Succeed("PartyLanding");
    // The loader notices the success on a later frame, at a little over 75 s; the event reports
    // whole seconds, hence 75.
    test->RunFrames(2, 0.1);
    ASSERT_FALSE(log->items.empty());
    EXPECT_EQ(log->items.back().status, engine::OperationStatus::Succeeded);
    EXPECT_TRUE(log->completed);
    EXPECT_TRUE(AddressableSceneLoader::shared().downloadSceneHandles().empty());
    EXPECT_EQ(content->releases, 1);
    ASSERT_EQ(Events("addressable_scene_download_completed").size(), 1u);
    auto completed = Events("addressable_scene_download_completed")[0];
    EXPECT_EQ(completed["time_in_second"], 75);
    EXPECT_EQ(completed["download_size_in_mb"], 2.0);
    size_t items = log->items.size();
    // Three seconds would bring about thirty more ticks if the timer were still running.
    test->RunFrames(30, 0.1);
    EXPECT_EQ(log->items.size(), items) << "nothing after the end";
    EXPECT_TRUE(test->log().Contains("[Addressable] Success to download scene: PartyLanding"));
}

TEST_F(AddressableSceneLoaderTest, AFailedDownloadEmitsItsItemThenFailsWithTheInnermostError) {
    content->sizes["PartyLanding"] = kMB;
    auto log = Download("PartyLanding");
    test->RunFrames(3, 0.1);
    content->Fail("PartyLanding", "HTTP 503");
    // One frame is enough for the failure to be seen. By then about 0.4 s have passed, which is 0
    // whole seconds in the event.
    test->RunFrames(1, 0.1);
    ASSERT_FALSE(log->items.empty());
    // The stream delivers an item with the failed status before it ends with the error, so a
    // subscriber gets both.
    EXPECT_EQ(log->items.back().status, engine::OperationStatus::Failed);
    EXPECT_EQ(log->error, "HTTP 503");
    EXPECT_EQ(test->log().Count(engine::LogLevel::Error, "[Addressable] Fail to download scene: PartyLanding, ex: HTTP 503"), 1);
    auto failed = Events("addressable_scene_download_failed");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0]["exception"], "HTTP 503");
    EXPECT_EQ(failed[0]["time_in_second"], 0);
    EXPECT_TRUE(AddressableSceneLoader::shared().downloadSceneHandles().empty());
    // Ended downloads can start again.
    auto again = Download("PartyLanding");
    EXPECT_EQ(again->error, "");
}

TEST_F(AddressableSceneLoaderTest, ASecondDownloadOfTheSameKeyFailsAtOnce) {
    content->sizes["PartyLanding"] = kMB;
    Download("PartyLanding");
    // Drops the first download's events, so that only those of the refused call are counted below.
    product->ClearRecords();
    auto second = Download("PartyLanding");
    EXPECT_EQ(second->error, "This scene is downloading already");
    auto failed = Events("addressable_scene_download_failed");
    ASSERT_EQ(failed.size(), 1u);
    // Compared as a whole: the refusal reports the key and the reason, with neither a size nor a
    // time.
    EXPECT_EQ(failed[0], (nlohmann::ordered_json{{"key", "PartyLanding"}, {"exception", "This scene is downloading already"}}));
}

TEST_F(AddressableSceneLoaderTest, AFailingSizeQueryFaultsTheCall) {
    content->sizeErrors["PartyLanding"] = "catalogue is not JSON";
    auto task = AddressableSceneLoader::shared().DownloadSceneIfNeeded("PartyLanding");
    test->RunUntil([&] { return task.IsCompleted(); }, 5);
    ASSERT_TRUE(task.IsFaulted());
    // The error comes out of the task itself, as there is no stream yet to carry it. The attempt
    // is recorded, but no failed event follows.
    EXPECT_THROW(task.Result(), std::runtime_error);
    EXPECT_EQ(EventNames(), std::vector<std::string>{"addressable_attempt_scene_download"});
}

TEST_F(AddressableSceneLoaderTest, SceneIsLoadedAndSceneIsNotLoaded) {
    auto& loader = AddressableSceneLoader::shared();
    loader.LoadSceneAsync("CopyCat", engine::LoadSceneMode::Additive, true, 100);
    // The refusal is thrown from the call itself and not through the handle, and the content
    // system sees no second load.
    try {
        loader.LoadSceneAsync("CopyCat", engine::LoadSceneMode::Additive, true, 100);
        FAIL() << "a second load must be refused";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "Scene is loaded");
    }
    EXPECT_EQ(content->loads.size(), 1u);
    Await(loader.UnloadSceneAsync("CopyCat"));
    // A finished unload frees the key, so the same scene can be loaded again.
    loader.LoadSceneAsync("CopyCat", engine::LoadSceneMode::Additive, true, 100);
    EXPECT_EQ(content->loads.size(), 2u);

    auto missing = loader.UnloadSceneAsync("NeverLoaded");
    // Faulted at once, with no frame run, because the key was never held.
    ASSERT_TRUE(missing.IsFaulted());
    try {
        missing.Result();
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "Scene is not loaded");
    }

    // CopyCat is loaded at this point, but the reset forgets it, so the unload fails as for an
    // unknown scene.
    AddressableSceneLoader::ResetLoadSceneState();
    auto afterReset = AddressableSceneLoader::shared().UnloadSceneAsync("CopyCat");
    EXPECT_TRUE(afterReset.IsFaulted());
}

TEST_F(AddressableSceneLoaderTest, AFailedUnloadKeepsTheKeySoNoSecondCopyIsLoaded) {
    auto& loader = AddressableSceneLoader::shared();
    loader.LoadSceneAsync("CopyCat", engine::LoadSceneMode::Additive, true, 100);
    content->unloadError = "scene is busy";
    auto unload = loader.UnloadSceneAsync("CopyCat");
    test->RunUntil([&] { return unload.IsCompleted(); }, 5);
    EXPECT_TRUE(unload.IsFaulted());
    // The scene is still there after the failed unload, so its key must stay: a new load is
    // refused, and the unload can be tried again once the error is gone.
    EXPECT_EQ(loader.loadSceneHandles().count("CopyCat"), 1u);
    EXPECT_THROW(loader.LoadSceneAsync("CopyCat", engine::LoadSceneMode::Additive, true, 100), std::logic_error);
    content->unloadError.clear();
    Await(loader.UnloadSceneAsync("CopyCat"));
    EXPECT_EQ(loader.loadSceneHandles().count("CopyCat"), 0u);
}

TEST_F(AddressableSceneLoaderTest, ClearingTheCacheNeverFailsAndLogsTheOutcome) {
    auto& loader = AddressableSceneLoader::shared();
    // Await is itself the check that nothing is thrown, since it would pass a fault on. Outcomes
    // appear only in the log, and for a list each key gets its own line.
    Await(loader.ClearCacheAsync(std::string("A")));
    content->clearResult = false;
    Await(loader.ClearCacheAsync(std::string("B")));
    content->clearError = "disk gone";
    Await(loader.ClearCacheAsync(std::vector<std::string>{"C", "D"}));
    EXPECT_TRUE(test->log().Contains("[Addressable] Success to clear A's cache."));
    EXPECT_TRUE(test->log().Contains("[Addressable] Fail to clear B's cache."));
    EXPECT_TRUE(test->log().Contains("[Addressable] Fail to clear C's cache. Exception: disk gone"));
    EXPECT_TRUE(test->log().Contains("[Addressable] Fail to clear D's cache. Exception: disk gone"));
}

TEST_F(AddressableSceneLoaderTest, TheLocationRewriteFillsEveryExactPlaceholder) {
    PlayerPrefsStore::SetAddressableDefaultBucketPath("https://cdn.example/a");
    AddressableURLEvaluation::SetInternalIdTransform();
    ASSERT_TRUE(content->rewrite);
    struct Case {
        const char* id;
        const char* expected;
    };
    // The first case fills both placeholders, the second fills the same one twice. The third shows
    // that case matters: lower-case names stay as they are.
    for (const Case& c : {Case{"BucketPath/Environment/x.bundle", "https://cdn.example/a/production/x.bundle"},
                          Case{"BucketPath/BucketPath", "https://cdn.example/a/https://cdn.example/a"},
                          Case{"bucketpath/environment", "bucketpath/environment"},
                          Case{"no placeholder", "no placeholder"}}) {
        EXPECT_EQ(content->rewrite(c.id), c.expected) << c.id;
    }
    EXPECT_TRUE(test->log().Contains("[Addressable] internalId: https://cdn.example/a/production/x.bundle"));
    // The transform is not installed again, so the new result shows that the stored path is looked
    // up on each call and not kept from the installation.
    PlayerPrefsStore::SetAddressableDefaultBucketPath("https://oss.example");
    EXPECT_EQ(content->rewrite("BucketPath/y"), "https://oss.example/y") << "read at every call";
}

TEST_F(AddressableSceneLoaderTest, DownloadSizeTextIsWholeGroupedMegabytes) {
    // A third of a megabyte over 1500 does not show in the text. A size of zero gives no text at
    // all, which tells callers that nothing needs downloading.
    content->sizes["Big"] = 1500 * kMB + kMB / 3;
    content->sizes["Cached"] = 0;
    EXPECT_EQ(Await(AddressablesUtils::GetDownloadSizeAsync("Big")), std::optional<std::string>("1,500MB"));
    EXPECT_EQ(Await(AddressablesUtils::GetDownloadSizeAsync("Cached")), std::nullopt);
    EXPECT_EQ(AddressablesUtils::FormatMegabytes(999.4f), "999MB");
    EXPECT_EQ(AddressablesUtils::FormatMegabytes(1234567.0f), "1,234,567MB");
}

}  // namespace
}  // namespace Fizzmoor::Common
