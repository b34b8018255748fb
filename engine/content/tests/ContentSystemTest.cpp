/*
 * Exercises a content system end to end: catalogue entries are downloaded from a loopback HTTP
 * server or a local folder into a cache folder, then measured, loaded, cleared or cancelled. Each
 * test builds a catalogue from the fixture's JSON, starts operations through handles and checks
 * the handles' state and, where it matters, the files on disk. Waiting on a handle settles its
 * status, while callbacks, awaitables and asset loads finish in Update, so tests that check those
 * call Update as well. The systems are locals of the test bodies and so are destroyed before the
 * fixture's server and temporary folder.
 */
#include "engine/content/ContentSystem.h"

#include "engine/content/ContentException.h"
#include "engine/content/tests/TestContentServer.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/tests/LogCapture.h"
#include "engine/storage/tests/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace engine {
namespace {

using testing_support::LogCapture;
using testing_support::TempFolder;
using testing_support::TestContentServer;

// Builds a pattern that repeats after 251 bytes, so a 4096-byte block that is lost, doubled or
// swapped shifts the pattern and the comparison fails. With seed 'a', byte 0 is 'a', byte 1 is 'b'
// and byte 251 is 'a' again.
std::string Bytes(size_t size, char seed) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + static_cast<char>(i % 251));
    return bytes;
}

// Returns the regular files below the folder as sorted relative paths; the sort is needed because
// the iteration order is unspecified. A folder that does not exist gives an empty list, so a test
// may ask before anything was cached.
std::vector<std::filesystem::path> FilesUnder(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    if (!std::filesystem::exists(folder, error)) return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) files.push_back(std::filesystem::relative(entry.path(), folder));
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string ContentSystemMessage(std::exception_ptr error) { return ContentException::Message(error); }

class ContentSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.Put("landing/scene.json", landingScene);
        server.Put("landing/art.bin", landingArt);
        server.Put("shared/common.bin", sharedCommon);
    }

    // "PartyLanding" (two files) depends on "Shared" (one file); "Broken" points at a missing file.
    nlohmann::json CatalogJson(const std::string& base) const {
        nlohmann::json json = nlohmann::json::parse(R"({"entries": {
            "PartyLanding": {"scene": "PartyLanding", "dependencies": ["Shared"],
                             "files": [{"path": "landing/scene.json", "size": )" + std::to_string(landingScene.size()) + R"(},
                                       {"path": "landing/art.bin", "size": )" + std::to_string(landingArt.size()) + R"(}]},
            "Shared": {"files": [{"path": "shared/common.bin", "size": )" + std::to_string(sharedCommon.size()) + R"(}]},
            "Broken": {"files": [{"path": "broken/gone.bin", "size": 10}]},
            "Short": {"files": [{"path": "short.bin", "size": 1000, "location": "SERVER/short/1000/500"}]},
            "Long": {"files": [{"path": "long.bin", "size": 10, "location": "SERVER/files/shared/common.bin"}]},
            "Escape": {"files": [{"path": "../escaped.bin", "size": 10}]},
            "Stall": {"files": [{"path": "stall.bin", "size": 1000, "location": "SERVER/stall"}]}
        }})");
        json["location"] = base;
        return json;
    }

    // Fills in the SERVER placeholders, which has to wait until run time because the port is
    // picked when the server starts. The loop ends because the replacement holds no SERVER itself;
    // SERVER/stall becomes the server's root URL followed by /stall.
    ContentCatalog Catalog(const std::string& base) const {
        std::string text = CatalogJson(base).dump();
        for (size_t at; (at = text.find("SERVER")) != std::string::npos;) text.replace(at, 6, server.Url(""));
        return ContentCatalog::Parse(text, folder.path());
    }

    std::unique_ptr<ContentSystem> HttpSystem() {
        return std::make_unique<ContentSystem>(Catalog(server.Url("/files")), folder / "cache");
    }

    TempFolder folder;
    TestContentServer server;
    const std::string landingScene = R"({"objects": ["Play button"]})";
    const std::string landingArt = Bytes(700000, 'a');
    const std::string sharedCommon = Bytes(300000, 'k');
};

TEST_F(ContentSystemTest, DownloadReportsProgressAndACachedKeyThenReportsZeroBytes) {
    auto system = HttpSystem();
    // The size covers the key's own files and those of its dependency: 28 + 700000 + 300000 =
    // 1000028 bytes.
    const int64_t total = static_cast<int64_t>(landingScene.size() + landingArt.size() + sharedCommon.size());
    EXPECT_EQ(system->GetDownloadSize("PartyLanding"), total);
    EXPECT_EQ(system->GetDownloadSize("Shared"), static_cast<int64_t>(sharedCommon.size()));

    DownloadHandle handle = system->DownloadDependencies("PartyLanding");
    std::vector<DownloadStatus> progress;
    std::vector<OperationStatus> completions;
    handle.OnProgress([&](const DownloadStatus& status) { progress.push_back(status); });
    handle.OnCompleted([&](const DownloadHandle& done) {
        completions.push_back(done.Status());
        EXPECT_FALSE(progress.empty() || !progress.back().IsDone) << "the final progress comes first";
    });
    EXPECT_EQ(handle.GetDownloadStatus().TotalBytes, total);
    handle.WaitForCompletion();
    EXPECT_TRUE(completions.empty()) << "callbacks run only when the queue is drained";
    system->Update();

    EXPECT_EQ(handle.Status(), OperationStatus::Succeeded);
    EXPECT_EQ(completions, std::vector<OperationStatus>{OperationStatus::Succeeded});
    ASSERT_FALSE(progress.empty());
    for (size_t i = 1; i < progress.size(); ++i) EXPECT_GE(progress[i].DownloadedBytes, progress[i - 1].DownloadedBytes);
    EXPECT_EQ(progress.back().DownloadedBytes, total);
    EXPECT_EQ(progress.back().TotalBytes, total);
    EXPECT_EQ(progress.back().Percent(), 1.0f);
    EXPECT_EQ(handle.PercentComplete(), 1.0f);
    EXPECT_EQ(handle.OperationException(), nullptr);

    EXPECT_EQ(AtomicFile::ReadAll(folder / "cache" / "landing" / "art.bin"), landingArt);
    EXPECT_EQ(AtomicFile::ReadAll(folder / "cache" / "shared" / "common.bin"), sharedCommon);
    // Three is two landing files plus the shared one, so a leftover partial file would raise the
    // count.
    EXPECT_EQ(FilesUnder(folder / "cache").size(), 3u) << "no temporary file is left";

    // Cached: nothing to fetch, and a new download succeeds without asking the server.
    EXPECT_EQ(system->GetDownloadSize("PartyLanding"), 0);
    EXPECT_TRUE(system->IsCached("PartyLanding"));
    size_t requests = server.Requests().size();
    DownloadHandle again = system->DownloadDependencies("PartyLanding");
    again.WaitForCompletion();
    EXPECT_EQ(again.Status(), OperationStatus::Succeeded);
    EXPECT_EQ(again.GetDownloadStatus().TotalBytes, 0);
    EXPECT_EQ(again.GetDownloadStatus().Percent(), 1.0f) << "total 0 and done reads as 1";
    EXPECT_EQ(server.Requests().size(), requests);
    handle.Release();
    again.Release();
    EXPECT_FALSE(handle.IsValid());
}

// The catalogue accepts Broken, and the fault appears only when the server answers 404. The test
// follows that one error through the status, the exception chain and the log.
TEST_F(ContentSystemTest, AFailingDownloadGivesItsInnermostCauseAndNoFile) {
    auto system = HttpSystem();
    LogCapture log;
    DownloadHandle handle = system->DownloadDependencies("Broken");
    int completed = 0;
    handle.OnCompleted([&](const DownloadHandle&) { ++completed; });
    Task<OperationStatus> awaited = handle.WhenDone();
    handle.WaitForCompletion();
    // The download has already ended here, but the task is completed by the drain, as the
    // callbacks are.
    EXPECT_FALSE(awaited.IsCompleted());
    system->Update();

    EXPECT_EQ(completed, 1);
    ASSERT_TRUE(awaited.IsCompleted());
    EXPECT_EQ(awaited.Result(), OperationStatus::Failed) << "the awaitable carries the status, not the error";
    EXPECT_EQ(handle.Status(), OperationStatus::Failed);
    // The outer message names the key, the innermost one the HTTP status, and the URL is found in
    // the full text of the chain.
    EXPECT_EQ(ContentSystemMessage(handle.OperationException()), "cannot download 'Broken'");
    EXPECT_EQ(ContentSystemMessage(handle.InnermostException()), "HTTP status 404");
    std::string full = ContentException::FullText(handle.OperationException());
    EXPECT_NE(full.find(server.Url("/files/broken/gone.bin")), std::string::npos) << full;
    EXPECT_EQ(log.Matching("error:ContentSystem: cannot download 'Broken'").size(), 1u);
    EXPECT_TRUE(FilesUnder(folder / "cache").empty());
    EXPECT_EQ(system->GetDownloadSize("Broken"), 10);
}

// Short declares 1000 bytes and its connection drops after 500; Long declares 10 bytes but points
// at the 300000-byte shared file. Both must end as Failed with an empty cache, since a cut-off
// file under its final name could be taken for a cached one.
TEST_F(ContentSystemTest, APartialOrOversizedTransferNeverLeavesAFileThatLooksComplete) {
    struct Case {
        const char* key;
        const char* cause;
    };
    for (const Case& c : {Case{"Short", ""}, Case{"Long", "more than the expected 10 bytes"}}) {
        SCOPED_TRACE(c.key);
        auto system = HttpSystem();
        DownloadHandle handle = system->DownloadDependencies(c.key);
        // No Update is needed: the status and the removal of partial files are settled once the
        // wait returns.
        handle.WaitForCompletion();
        EXPECT_EQ(handle.Status(), OperationStatus::Failed);
        if (*c.cause) {
            EXPECT_EQ(ContentSystemMessage(handle.InnermostException()), c.cause);
        }
        EXPECT_TRUE(FilesUnder(folder / "cache").empty()) << ::testing::PrintToString(FilesUnder(folder / "cache"));
        EXPECT_FALSE(system->IsCached(c.key));
    }
}

TEST_F(ContentSystemTest, TheLocationRewriteIsAppliedToEveryLocation) {
    ContentSystem system(Catalog("http://BucketPath/Environment"), folder / "cache");
    server.Put("Production/landing/scene.json", landingScene);
    server.Put("Production/landing/art.bin", landingArt);
    server.Put("Production/shared/common.bin", sharedCommon);
    std::vector<std::string> seen;
    // The hook turns each catalogue location into a server URL. For the scene file, BucketPath
    // becomes the host, port and /files, and Environment becomes Production, so the server looks
    // up Production/landing/scene.json.
    system.SetLocationRewrite([&](const std::string& location) {
        seen.push_back(location);
        std::string id = location;
        // 10 and 11 are the lengths of the two placeholders. Each loop stops because its
        // replacement does not contain the text searched for.
        for (size_t at; (at = id.find("BucketPath")) != std::string::npos;) {
            id.replace(at, 10, "127.0.0.1:" + std::to_string(server.port()) + "/files");
        }
        for (size_t at; (at = id.find("Environment")) != std::string::npos;) id.replace(at, 11, "Production");
        return id;
    });
    DownloadHandle handle = system.DownloadDependencies("PartyLanding");
    handle.WaitForCompletion();
    ASSERT_EQ(handle.Status(), OperationStatus::Succeeded) << ContentException::FullText(handle.OperationException());

    const std::vector<std::string> locations{"http://BucketPath/Environment/landing/scene.json",
                                             "http://BucketPath/Environment/landing/art.bin",
                                             "http://BucketPath/Environment/shared/common.bin"};
    // The hook sees the unrewritten locations in catalogue order, the key's own files before its
    // dependency's.
    EXPECT_EQ(seen, locations);
    auto requests = server.Requests();
    std::sort(requests.begin(), requests.end());
    EXPECT_EQ(requests, (std::vector<std::string>{"/files/Production/landing/art.bin",
                                                  "/files/Production/landing/scene.json",
                                                  "/files/Production/shared/common.bin"}));

    // Cached files still pass through the hook.
    seen.clear();
    system.DownloadDependencies("PartyLanding").WaitForCompletion();
    EXPECT_EQ(seen, locations);

    // A hook that throws fails the download with its error as the cause.
    system.SetLocationRewrite([](const std::string&) -> std::string { throw std::runtime_error("no bucket"); });
    system.ClearDependencyCache("Shared");
    DownloadHandle failed = system.DownloadDependencies("Shared");
    // Read without a wait: the hook's error must already have failed the download when
    // DownloadDependencies returns.
    EXPECT_EQ(failed.Status(), OperationStatus::Failed);
    EXPECT_EQ(ContentSystemMessage(failed.InnermostException()), "no bucket");
}

// An unknown key and a path that climbs out of the cache folder are both turned down before a
// request is sent. For the unknown key the direct calls throw and the Async forms return a faulted
// task; downloads and loads report either case through a handle that ends as Failed.
TEST_F(ContentSystemTest, MissingAndRefusedKeysFailCleanly) {
    auto system = HttpSystem();
    LogCapture log;
    EXPECT_THROW(system->GetDownloadSize("Nope"), ContentException);
    EXPECT_TRUE(system->GetDownloadSizeAsync("Nope").IsFaulted());
    EXPECT_TRUE(system->ClearDependencyCacheAsync("Nope").IsFaulted());
    EXPECT_EQ(system->GetDownloadSizeAsync("Shared").Result(), static_cast<int64_t>(sharedCommon.size()));
    EXPECT_THROW(system->ClearDependencyCache("Nope"), ContentException);

    struct Case {
        const char* key;
        const char* cause;
    };
    for (const Case& c : {Case{"Nope", "unknown content key 'Nope'"},
                          Case{"Escape", "content entry 'Escape' is refused: path '../escaped.bin' leaves the cache folder"}}) {
        SCOPED_TRACE(c.key);
        DownloadHandle handle = system->DownloadDependencies(c.key);
        AssetHandle asset = system->LoadAsset(c.key);
        std::vector<std::string> events;
        // The handlers are added after the download was refused and must still run, in the order
        // the operations were started: download, then asset.
        handle.OnCompleted([&](const DownloadHandle& done) { events.push_back("download " + ContentSystemMessage(done.InnermostException())); });
        asset.OnCompleted([&](const AssetHandle& done) {
            events.push_back("asset " + ContentSystemMessage(ContentException::Innermost(done.OperationException())));
        });
        EXPECT_EQ(handle.Status(), OperationStatus::Failed);
        EXPECT_EQ(ContentSystemMessage(handle.InnermostException()), c.cause);
        system->Update();
        system->Update();
        EXPECT_EQ(events, (std::vector<std::string>{"download " + std::string(c.cause), "asset " + std::string(c.cause)}));
        EXPECT_EQ(asset.Status(), OperationStatus::Failed);
        EXPECT_FALSE(asset.Result().has_value());
    }
    // From the cache folder, ../escaped.bin would land directly in the temporary folder, so that
    // is where to look.
    EXPECT_FALSE(std::filesystem::exists(folder / "escaped.bin"));
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(ContentSystemTest, DownloadsFromALocalFolder) {
    auto source = folder / "catalog" / "files";
    std::filesystem::create_directories(source / "landing");
    std::filesystem::create_directories(source / "shared");
    AtomicFile::WriteAll(source / "landing" / "scene.json", landingScene);
    AtomicFile::WriteAll(source / "landing" / "art.bin", landingArt);
    AtomicFile::WriteAll(source / "shared" / "common.bin", sharedCommon);
    // The base is relative here and is resolved against the folder handed to Parse, so the scene
    // is read from catalog/files/landing/scene.json.
    auto json = CatalogJson("files");
    json["entries"]["Shared"]["files"][0]["location"] = "file://" + (source / "shared" / "common.bin").string();
    ContentSystem system(ContentCatalog::Parse(json.dump(), folder / "catalog"), folder / "cache");

    DownloadHandle handle = system.DownloadDependencies("PartyLanding");
    handle.WaitForCompletion();
    ASSERT_EQ(handle.Status(), OperationStatus::Succeeded) << ContentException::FullText(handle.OperationException());
    EXPECT_EQ(AtomicFile::ReadAll(folder / "cache" / "landing" / "art.bin"), landingArt);
    EXPECT_EQ(AtomicFile::ReadAll(folder / "cache" / "shared" / "common.bin"), sharedCommon);

    DownloadHandle missing = system.DownloadDependencies("Broken");
    missing.WaitForCompletion();
    EXPECT_EQ(missing.Status(), OperationStatus::Failed);
    EXPECT_NE(ContentSystemMessage(missing.InnermostException()).find("cannot open"), std::string::npos);
}

TEST_F(ContentSystemTest, OnlyFilesFetchedOverTheNetworkCountAsADownload) {
    // A catalogue on the device whose "Long" file alone lies on the server.
    auto source = folder / "catalog" / "files";
    std::filesystem::create_directories(source / "landing");
    std::filesystem::create_directories(source / "shared");
    AtomicFile::WriteAll(source / "landing" / "scene.json", landingScene);
    AtomicFile::WriteAll(source / "landing" / "art.bin", landingArt);
    AtomicFile::WriteAll(source / "shared" / "common.bin", sharedCommon);
    std::string text = CatalogJson("files").dump();
    for (size_t at; (at = text.find("SERVER")) != std::string::npos;) text.replace(at, 6, server.Url(""));
    ContentSystem local(ContentCatalog::Parse(text, folder / "catalog"), folder / "cache");
    const int64_t total = static_cast<int64_t>(landingScene.size() + landingArt.size() + sharedCommon.size());
    // GetDownloadSize counts what the cache lacks, wherever it lies; GetRemoteDownloadSize counts
    // just the part that needs the network. For these local sources the results are 1000028 and 0.
    EXPECT_EQ(local.GetDownloadSize("PartyLanding"), total) << "still to copy into the cache";
    EXPECT_EQ(local.GetRemoteDownloadSize("PartyLanding"), 0);
    EXPECT_EQ(local.GetRemoteDownloadSizeAsync("PartyLanding").Result(), 0);
    // 10 is the size Long declares, not the 300000 bytes its location would send.
    EXPECT_EQ(local.GetRemoteDownloadSize("Long"), 10);
    EXPECT_TRUE(local.GetRemoteDownloadSizeAsync("Nope").IsFaulted());

    // Remote files count until they are cached; a rewrite that makes a location remote counts.
    auto remote = HttpSystem();
    EXPECT_EQ(remote->GetRemoteDownloadSize("PartyLanding"), total);
    remote->DownloadDependencies("Shared").WaitForCompletion();
    // With Shared cached, 1000028 - 300000 = 700028 bytes are left.
    EXPECT_EQ(remote->GetRemoteDownloadSize("PartyLanding"), total - static_cast<int64_t>(sharedCommon.size()));
    // A separate cache folder is needed because Shared is already cached in the first one and
    // would count as 0 there. The location has no scheme until the hook adds https, which is what
    // makes it remote; just a size is asked for, so nothing is downloaded from that host.
    ContentSystem placeholder(Catalog("BucketPath"), folder / "other-cache");
    EXPECT_EQ(placeholder.GetRemoteDownloadSize("Shared"), 0);
    placeholder.SetLocationRewrite([](const std::string& location) { return "https://example.invalid/" + location; });
    EXPECT_EQ(placeholder.GetRemoteDownloadSize("Shared"), static_cast<int64_t>(sharedCommon.size()));
}

TEST_F(ContentSystemTest, LoadsSingleAssetsThroughTheLoaderOfTheirType) {
    auto json = CatalogJson(server.Url("/files"));
    // The type picks the loader. PartyLanding sets none and is expected to go to the "scene"
    // loader.
    json["entries"]["Shared"]["type"] = "bytes";
    json["entries"]["Broken"]["type"] = "bytes";
    ContentSystem system(ContentCatalog::Parse(json.dump(), folder.path()), folder / "cache");
    // The std::any holds a size_t, so GetResult gives a pointer for that type, while asking for
    // std::string gives null.
    system.RegisterAssetLoader("bytes", [](const LoadedContent& content) {
        return std::any(AtomicFile::ReadAll(content.files.at(0)).value().size());
    });
    system.RegisterAssetLoader("scene", [](const LoadedContent&) -> std::any { throw std::runtime_error("not an asset"); });

    AssetHandle shared = system.LoadAsset("Shared");
    AssetHandle scene = system.LoadAsset("PartyLanding");
    EXPECT_TRUE(shared.IsValid());
    EXPECT_EQ(shared.Status(), OperationStatus::None);
    int completed = 0;
    shared.OnCompleted([&](const AssetHandle& done) {
        ++completed;
        ASSERT_NE(done.GetResult<size_t>(), nullptr) << "the result is set before the callbacks";
    });
    // The loop polls both loads: waiting on a download of Shared gives the workers time, and
    // Update then finishes the loads whose files have arrived. It ends once both handles have left
    // None.
    while (shared.Status() == OperationStatus::None || scene.Status() == OperationStatus::None) {
        // Downloads end on their workers; loads finish when the queue is drained.
        DownloadHandle waiter = system.DownloadDependencies("Shared");
        waiter.WaitForCompletion();
        system.Update();
    }
    EXPECT_EQ(completed, 1);
    ASSERT_EQ(shared.Status(), OperationStatus::Succeeded);
    EXPECT_EQ(*shared.GetResult<size_t>(), sharedCommon.size());
    EXPECT_EQ(shared.GetResult<std::string>(), nullptr);
    EXPECT_EQ(scene.Status(), OperationStatus::Failed);
    EXPECT_EQ(ContentSystemMessage(scene.OperationException()), "cannot load asset 'PartyLanding'");
    EXPECT_EQ(ContentSystemMessage(ContentException::Innermost(scene.OperationException())), "not an asset");

    // Without a loader the result is the cached content itself.
    system.LoadAsset("Shared");
    // PartyLanding is requested on both sides of the loader's removal. The first request keeps the
    // throwing loader and fails, the second gets the raw content, so the loader is fixed when
    // LoadAsset is called.
    AssetHandle plain = system.LoadAsset("PartyLanding");
    system.RegisterAssetLoader("scene", nullptr);
    AssetHandle raw = system.LoadAsset("PartyLanding");
    system.Update();
    system.Update();
    ASSERT_EQ(raw.Status(), OperationStatus::Succeeded);
    const LoadedContent* content = raw.GetResult<LoadedContent>();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->key, "PartyLanding");
    // Only the entry's own files are listed, in catalogue order; the dependency's
    // shared/common.bin is not among them.
    EXPECT_EQ(content->files, (std::vector<std::filesystem::path>{folder / "cache" / "landing" / "scene.json",
                                                                   folder / "cache" / "landing" / "art.bin"}));
    // Releasing empties the result too, so the content pointer taken above must not be used after
    // it.
    raw.Release();
    EXPECT_FALSE(raw.IsValid());
    EXPECT_FALSE(raw.Result().has_value());
    EXPECT_EQ(plain.Status(), OperationStatus::Failed);
}

TEST_F(ContentSystemTest, ClearingTheCacheMakesTheKeyDownloadAgain) {
    auto system = HttpSystem();
    system->DownloadDependencies("PartyLanding").WaitForCompletion();
    ASSERT_EQ(system->GetDownloadSize("PartyLanding"), 0);
    EXPECT_TRUE(system->ClearDependencyCache("Shared"));
    // Clearing Shared also affects the key that depends on it: of its 1000028 bytes the 300000
    // shared ones are missing again.
    EXPECT_EQ(system->GetDownloadSize("PartyLanding"), static_cast<int64_t>(sharedCommon.size()));
    EXPECT_TRUE(system->ClearDependencyCache("PartyLanding"));
    EXPECT_TRUE(system->ClearDependencyCache("PartyLanding")) << "clearing what is gone is no failure";
    EXPECT_TRUE(FilesUnder(folder / "cache").empty());
}

// The stalled response sends 10 of its 1000 bytes and then waits for the server's Release, which
// here comes from the server's destructor, after the test body. So the download is still open at
// reset(), and destroying the system has to end it.
TEST_F(ContentSystemTest, DestroyingTheSystemCancelsARunningDownload) {
    auto system = HttpSystem();
    DownloadHandle handle = system->DownloadDependencies("Stall");
    EXPECT_EQ(handle.Status(), OperationStatus::None);
    system.reset();
    EXPECT_EQ(handle.Status(), OperationStatus::Failed);
    EXPECT_EQ(ContentSystemMessage(handle.InnermostException()), "download cancelled");
    EXPECT_TRUE(FilesUnder(folder / "cache").empty());
}

}  // namespace
}  // namespace engine
