/*
 * Runs scene downloads against a local test server and checks what ends up in the cache folder,
 * the log and the recorded events. Each test writes a catalogue, hands it to the content system
 * with an address, then either downloads a key through the loader or asks for its size. Work
 * passed to the content system's callback is posted to the test engine's scheduler, so a test has
 * to run frames before it sees a result. The loader and the content system are reached through
 * static calls, so their state is reset around each test.
 */
#include "engine/content/tests/TestContentServer.h"
#include "landing/loading/AddressableSceneLoader.h"
#include "landing/loading/ISceneContentSystem.h"
#include "landing/testing/LandingServicesFixture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace Fizzmoor::Common {
namespace {

const std::string kLanding = "{\"scene\": \"PartyLanding\", \"title\": \"remote\"}";

// The app's scene content switched to remote content served by a local HTTP server.
class RemoteContentTest : public LandingServicesFixture {
protected:
    void SetUp() override {
        LandingServicesFixture::SetUp();
        // The path under which the file is stored matches the one in the catalogue's PartyLanding
        // entry; the first test expects it to be requested below "/files".
        server.Put("PartyLanding/landing.json", kLanding);
        cache = folder / "cache";
        AddressableSceneLoader::ResetLoadSceneState();
    }
    void TearDown() override {
        AddressableSceneLoader::ResetLoadSceneState();
        // Replaces the remote set-up, including the callback that holds a raw scheduler pointer,
        // before the base fixture is torn down.
        ISceneContentSystem::UseRemoteContent("", {}, {}, {});
        LandingServicesFixture::TearDown();
    }

    std::filesystem::path Catalogue(const std::string& text) {
        std::filesystem::path file = folder / "catalog.json";
        // The stream is a temporary, so the text is flushed and the file closed by the end of this
        // statement, before a caller passes the path on. A second call overwrites the first
        // catalogue.
        std::ofstream(file) << text;
        return file;
    }

    void UseRemote(const std::string& url, const std::filesystem::path& catalogue) {
        // The callback captures this raw pointer by value and not the fixture, so it may be used
        // only while the test's engine lives.
        engine::Scheduler* scheduler = &test->engine().scheduler();
        ISceneContentSystem::UseRemoteContent(url, catalogue, cache,
                                              [scheduler](auto work) { scheduler->Post(std::move(work)); });
    }

    std::string StandardCatalogue() const {
        // The size of landing.json is taken from kLanding, so the entry stays right when that text
        // changes. Broken declares 100 bytes and has a location of its own, which sends it to the
        // server's "/short/100/40" address instead of the general one.
        return R"({"location": ".", "entries": {
            "PartyLanding": {"scene": "PartyLanding", "files": [{"path": "PartyLanding/landing.json", "size": )" +
               std::to_string(kLanding.size()) + R"(}]},
            "Broken": {"scene": "PartyLanding", "files": [{"path": "Broken/big.bin", "size": 100,
                        "location": ")" + server.Url("/short/100/40") + R"("}]}}})";
    }

    // Starts the download, waits for the worker to end and lets the progress timer report it.
    std::string DownloadToTheEnd(const std::string& key) {
        // Works in two stages: the first task yields the download's stream, and then the stream is
        // watched to its end. The result is "completed", the error's message, or "none" when
        // neither arrived within the frames allowed.
        auto task = AddressableSceneLoader::shared().DownloadSceneIfNeeded(key);
        test->RunUntil([&] { return task.IsCompleted(); }, 10);
        std::string error = "none";
        bool completed = false;
        auto subscription = task.Result().Subscribe([](const AddressableSceneLoader::DownloadItem&) {},
                                                    [&error](std::exception_ptr e) {
                                                        // An exception_ptr can't be read directly;
                                                        // rethrowing it is the way to reach the message.
                                                        try {
                                                            std::rethrow_exception(e);
                                                        } catch (const std::exception& x) {
                                                            error = x.what();
                                                        }
                                                    },
                                                    [&completed] { completed = true; });
        auto handles = AddressableSceneLoader::shared().downloadSceneHandles();
        // A key without a handle is skipped. Waiting here ends the transfer itself, but the
        // observer is told later, in the frames run below.
        if (handles.count(key)) handles.at(key).WaitForCompletion();
        test->RunUntil([&] { return completed || error != "none"; }, 100, 0.05);
        // The observers hold references to this function's local variables, so the subscription
        // must end before they go out of scope.
        subscription.Dispose();
        return completed ? "completed" : error;
    }

    static bool HasPartFiles(const std::filesystem::path& folder) {
        std::error_code ignored;
        // A cache folder that was never created counts as having no part files.
        if (!std::filesystem::exists(folder)) return false;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ignored)) {
            // Matches ".part" anywhere in the name, so both "big.bin.part" and a name with more
            // text after it are found, at any depth.
            if (entry.path().filename().string().find(".part") != std::string::npos) return true;
        }
        return false;
    }

    engine::testing_support::TestContentServer server;
    std::filesystem::path cache;
};

TEST_F(RemoteContentTest, TheLandingComesFromTheConfiguredAddress) {
    UseRemote(server.Url("/files"), Catalogue(StandardCatalogue()));
    EXPECT_EQ(DownloadToTheEnd("PartyLanding"), "completed");
    std::ifstream file(cache / "PartyLanding" / "landing.json");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, kLanding);
    // Comparing the whole list also proves that the file was fetched once and that nothing else
    // was asked for.
    EXPECT_EQ(server.Requests(), std::vector<std::string>{"/files/PartyLanding/landing.json"});
    EXPECT_EQ(Events("addressable_scene_download_completed").size(), 1u);
}

TEST_F(RemoteContentTest, ADownloadCutHalfWayFailsAndLeavesNoHalfWrittenFile) {
    UseRemote(server.Url("/files"), Catalogue(StandardCatalogue()));
    std::string error = DownloadToTheEnd("Broken");
    // Two checks are needed: "completed" would mean that the cut went unnoticed, and "none" that
    // the stream never reported an end.
    EXPECT_NE(error, "completed");
    EXPECT_NE(error, "none");
    EXPECT_FALSE(std::filesystem::exists(cache / "Broken" / "big.bin"));
    EXPECT_FALSE(HasPartFiles(cache));
    EXPECT_EQ(test->log().Count(engine::LogLevel::Error, "[Addressable] Fail to download scene: Broken"), 1);
}

TEST_F(RemoteContentTest, ACatalogueThatIsNotJsonOrAnAddressThatIsNotHttpLeavesNoContent) {
    UseRemote(server.Url("/files"), Catalogue("this is not a catalogue"));
    EXPECT_TRUE(test->log().Contains("[Addressable] Cannot read the content catalogue"));
    auto size = ISceneContentSystem::Current().GetDownloadSizeAsync("PartyLanding");
    EXPECT_TRUE(size.IsFaulted()) << "every key fails, with a message the loading screen shows";

    // The catalogue is well formed this time, so the address alone causes the refusal.
    UseRemote("ftp://127.0.0.1/content", Catalogue(StandardCatalogue()));
    EXPECT_TRUE(test->log().Contains("[Addressable] The content URL must be http or https"));
    EXPECT_TRUE(ISceneContentSystem::Current().GetDownloadSizeAsync("PartyLanding").IsFaulted());
    // Covers both attempts: neither the unreadable catalogue nor the refused address led to a
    // request.
    EXPECT_TRUE(server.Requests().empty());
}

}  // namespace
}  // namespace Fizzmoor::Common
