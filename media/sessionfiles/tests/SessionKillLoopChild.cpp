// The app's session save and upload road in one process, for scripts/kill-loop-session-uploads,
// which kills it (SIGKILL) at random moments and starts it again over the same folders:
//
//   SessionKillLoopChild ROOT produce RUN   saves sessions as the game does (the writer's file,
//                                           the stop's move into the Upload folder, the thumbnail
//                                           through the picture writer), notes each finished one
//                                           in ROOT/completed.txt and uploads in the background,
//                                           until killed;
//   SessionKillLoopChild ROOT drain         starts once more and uploads until the Upload folder
//                                           is empty;
//   SessionKillLoopChild ROOT verify        fetches every noted file from the backend, compares it
//                                           byte for byte and counts what is left in the folders.
//
// Each start runs the app's start-up steps (kept recordings moved, stale writer files and
// temporaries removed). The backend is the one testbackend/start wrote build/testbackend/env for
// (or the file JH_TEST_BACKEND_ENV names).
#include "backend/gateway/ParseGraphQLManager.h"
#include "engine/render/Texture.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/storage/ProtectedStorage.h"
#include "engine/testing/TestEngine.h"
#include "foundation/analytics/AnalyticsManager.h"
#include "foundation/config/GlobalConfig.h"
#include "foundation/storage/PlayerPrefsStore.h"
#include "media/capture/ImageUtils.h"
#include "media/recording/PendingRecordingMoves.h"
#include "media/sessionfiles/PartyFileManager.h"
#include "media/sessionfiles/SessionFileManager.h"
#include "media/upload/UploadManager.h"
#include "platform/analytics/RecordingAttribution.h"
#include "platform/analytics/RecordingEngagement.h"
#include "platform/analytics/RecordingProductAnalytics.h"
#include "platform/devicestatus/FakeDeviceStatus.h"
#include "platform/graphql/HttpGetRequest.h"
#include "platform/recording/MP4Writer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Fizzmoor::Common::SessionFileManager;
using Location = SessionFileManager::Location;
using Quality = Fizzmoor::Common::SceneRecorder::Quality;

// Settings come from the file JH_TEST_BACKEND_ENV names, or else from build/testbackend/env under
// JH_SOURCE_DIR, or under the current folder when that is unset too. A file that can't be opened
// gives an empty map, which main recognises by the missing JH_TEST_BACKEND_URL.
std::map<std::string, std::string> BackendSettings() {
    const char* named = std::getenv("JH_TEST_BACKEND_ENV");
    const char* source = std::getenv("JH_SOURCE_DIR");
    std::ifstream in(named ? fs::path(named) : fs::path(source ? source : ".") / "build/testbackend/env");
    std::map<std::string, std::string> values;
    for (std::string line; std::getline(in, line);) {
        // Splits at the first '=', so a value may hold more of them: "A=b=c" gives key "A" and
        // value "b=c". A line without '=' is passed over.
        const auto eq = line.find('=');
        if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}

// The bytes of a session's video: a function of its id and length alone, so verify can compare.
std::string Content(const std::string& id, size_t size) {
    // Folds the id into the generator's 32-bit starting state, so different ids give different
    // videos. The unsigned arithmetic wraps on overflow, which the language defines, so producer
    // and verifier compute the same bytes.
    uint32_t state = 2166136261u;
    for (unsigned char c : id) state = (state ^ c) * 16777619u;
    std::string content(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        // The byte is taken from the top of the state because the low bits of such a generator
        // repeat quickly: with an odd factor and an odd increment, the lowest bit just alternates.
        state = state * 1664525u + 1013904223u;
        content[i] = static_cast<char>(state >> 24);
    }
    return content;
}

// Hands the line and its newline to the system in one write and syncs before returning. Nothing
// stays in a buffer of this process, so a kill after the return can't take the line away.
void AppendLine(const fs::path& file, const std::string& line) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    const std::string text = line + "\n";
    (void)!::write(fd, text.data(), text.size());
    ::fsync(fd);
    ::close(fd);
}

// Building an App is the whole start-up, and its order matters: the folders are set first, then
// the stores, then the gateway that uses them, then the clean-up and the file managers. Produce
// and Drain each build one; Verify does not.
struct App {
    explicit App(const fs::path& root, const std::map<std::string, std::string>& backend) {
        // Both folders lie under ROOT, so each start over the same ROOT meets what the killed one
        // left. The 1 replaces a value inherited from the caller's environment.
        setenv("JH_DATA_DIR", (root / "data").c_str(), 1);
        setenv("JH_CACHE_DIR", (root / "cache").c_str(), 1);
        auto production = std::make_unique<GlobalConfig>();
        // at() throws on a missing key, so incomplete settings stop the start here instead of
        // leaving an empty address in the config.
        production->parseEndpoint = backend.at("JH_TEST_BACKEND_SERVER_URL");
        production->parseApplicationId = backend.at("JH_TEST_BACKEND_APP_ID");
        GlobalConfig::cache()["ProductionGlobalConfig"] = std::move(production);
        GlobalConfig::enableSessionSaving = true;
        PlayerPrefsStore::SetSaveSession(true);
        platform::IDeviceStatus::SetCurrent(device);
        platform::IProductAnalyticsService::SetCurrent(std::make_shared<platform::RecordingProductAnalytics>());
        platform::IEngagementService::SetCurrent(std::make_shared<platform::RecordingEngagement>());
        platform::IAttributionService::SetCurrent(std::make_shared<platform::RecordingAttribution>());
        // The names of both store files begin with "gateway-", which is how Verify tells them from
        // session files in the same folder. Another prefix here needs the same change there.
        preferences = std::make_unique<engine::PreferenceStore>(root / "data" / "gateway-preferences.sqlite");
        secrets = std::make_unique<engine::ProtectedStorage>(root / "data" / "gateway-protected.json");
        ParseGraphQLManager::Environment environment;
        // The environment takes plain pointers; the App keeps ownership, so it has to live as long
        // as the gateway works with these stores.
        environment.preferences = preferences.get();
        environment.protectedStorage = secrets.get();
        environment.applicationId = backend.at("JH_TEST_BACKEND_APP_ID");
        environment.uploadTimeout = std::chrono::milliseconds(60000);
        ParseGraphQLManager::SetEnvironment(environment);
        ParseGraphQLManager::Reinitalize(backend.at("JH_TEST_BACKEND_URL"));
        // The app's start-up: kept recordings go to their folders, stale files of earlier runs go.
        Fizzmoor::Common::PendingRecordingMoves::RetryAll();
        // Comes after RetryAll, so a recording kept by an earlier start gets its chance to move
        // before leftover writer files are deleted. A file cut off in mid-write has no line in
        // completed.txt, so its removal doesn't count as a loss.
        platform::MP4Writer::DeleteStaleFiles({}, fs::file_time_type::clock::now(), std::chrono::seconds(0));
        SessionFileManager::Reinitalize(backend.at("JH_TEST_BACKEND_SERVER_URL"));
        SessionFileManager::RemoveStaleFiles(fs::file_time_type::clock::now());
        Fizzmoor::Common::PartyFileManager::instance();
        test.RunFrames(1);
    }
    // Sleeps 2 ms of real time after each frame, so that disk and network work on other threads
    // can advance between frames. Frames(100) therefore lasts at least 200 ms.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            test.RunFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    // Members are built in this order and destroyed in reverse, so the engine exists before the
    // constructor's body runs and outlasts both stores.
    engine::testing::TestEngine test;
    std::shared_ptr<platform::FakeDeviceStatus> device = std::make_shared<platform::FakeDeviceStatus>();
    std::unique_ptr<engine::PreferenceStore> preferences;
    std::unique_ptr<engine::ProtectedStorage> secrets;
};

// One saved session: the writer's file written and moved into the Upload folder as the recorder's
// stop does, then its thumbnail through the picture writer.
void SaveSession(App& app, const fs::path& root, const std::string& id, size_t size) {
    // The last three characters of the id end the file name: "kill7x042" gives
    // "recording_2031_01_01_00_00_00_042.mp4". The id must have at least three characters, or
    // substr throws.
    const fs::path writerFile = root / "data" / ("recording_2031_01_01_00_00_00_" + id.substr(id.size() - 3) + ".mp4");
    {
        // Writing in pieces of 64 KiB lets a kill land in the middle of a recording: 150000 bytes
        // go out as 65536, 65536 and 18928. The surrounding block closes the stream, so the last
        // bytes are flushed before the move.
        std::ofstream out(writerFile, std::ios::binary | std::ios::trunc);
        const std::string content = Content(id, size);
        for (size_t at = 0; at < content.size(); at += 65536) out.write(content.data() + at, std::min<size_t>(65536, content.size() - at));
    }
    const std::string video = SessionFileManager::GetLocalSessionVideoPath(id, Quality::P720, Location::Upload);
    // When the move fails, Keep notes the file, its target and the reason, and the RetryAll of a
    // later start takes it up again.
    try {
        Fizzmoor::Common::PendingRecordingMoves::Move(writerFile, video);
    } catch (const std::exception& error) {
        Fizzmoor::Common::PendingRecordingMoves::Keep(writerFile, video, error.what());
    }
    auto texture = std::make_shared<engine::Texture>(64, 36);
    auto saved = Fizzmoor::Common::ImageUtils::SaveTextureAsync(
        texture, Fizzmoor::Common::ImageUtils::OutputType::Jpeg,
        SessionFileManager::GetLocalSessionVideoThumbnailPath(id, Quality::P720, Location::Upload), false);
    // The picture is finished while frames run, so the wait has to run them. It ends after 2000
    // frames, at least 4 seconds, even if the save has not completed.
    for (int i = 0; i < 2000 && !saved.IsCompleted(); ++i) app.Frames(1);
    // The note comes last, once the video has been moved or kept. A kill before this point leaves
    // a session Verify doesn't ask for; from here on, its absence from the backend counts as lost.
    AppendLine(root / "completed.txt", id + " " + std::to_string(size));
}

// Matches ".part" and ".tmp" anywhere in the name, so a temporary with further characters after
// the ending is found too.
bool IsStray(const std::string& name) {
    return name.find(".part") != std::string::npos || name.find(".tmp") != std::string::npos ||
           Fizzmoor::Common::PendingRecordingMoves::IsPendingFileName(name) || platform::MP4Writer::IsWriterFileName(name);
}

int Produce(const fs::path& root, const std::map<std::string, std::string>& backend, const std::string& run) {
    App app(root, backend);
    // The seed depends on the run number alone, so a run repeats its sizes and pauses: run 3
    // starts from 3 * 7919 + 17 = 23774. The moment of the kill still varies.
    std::mt19937 random(static_cast<unsigned>(std::stoul(run) * 7919u + 17u));
    for (int i = 0;; ++i) {
        char suffix[8];
        std::snprintf(suffix, sizeof suffix, "%03d", i % 1000);
        // The run number in the id keeps the sessions of different starts apart: run 2 names its
        // sixth session "kill2x005".
        const std::string id = "kill" + run + "x" + suffix;
        // Sizes go from 65536 to 65536 + 983039 = 1048575 bytes, one short of 1 MiB.
        SaveSession(app, root, id, 64 * 1024 + random() % (960 * 1024));
        app.test.RunFrames(1);
        // The scan is not awaited, so uploads overlap with the saving of the next session and a
        // kill can strike both at once.
        SessionFileManager::instance().ScanUploadDirectoryAndUpload().Forget("kill-loop scan");
        app.Frames(20 + static_cast<int>(random() % 60));
    }
}

// Scans again and again until a pass leaves no regular file in the Upload folder. Reaching the
// limit returns 1, which main passes on as the exit code.
int Drain(const fs::path& root, const std::map<std::string, std::string>& backend) {
    App app(root, backend);
    const fs::path upload = SessionFileManager::GetLocalRootPath(Location::Upload);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (std::chrono::steady_clock::now() < limit) {
        auto scan = SessionFileManager::instance().ScanUploadDirectoryAndUpload();
        for (int i = 0; i < 2000 && !scan.IsCompleted(); ++i) app.Frames(1);
        // A completed scan doesn't mean its uploads are done, so these frames give the queue time
        // to send files and delete them before the folder is looked at.
        app.Frames(100);
        bool empty = true;
        for (const auto& entry : fs::directory_iterator(upload)) empty = empty && !entry.is_regular_file();
        if (empty) return 0;
    }
    std::cerr << "drain: the Upload folder did not empty in 5 minutes\n";
    return 1;
}

// Builds no App on purpose of the count: the start-up steps would remove the very leftovers this
// looks for. It reads the journal and the folders as they are and asks the backend directly.
int Verify(const fs::path& root, const std::map<std::string, std::string>& backend) {
    int completed = 0, identical = 0, lost = 0, stray = 0;
    std::ifstream journal(root / "completed.txt");
    for (std::string line; std::getline(journal, line);) {
        std::istringstream fields(line);
        std::string id;
        size_t size = 0;
        // A line without both an id and a size is skipped, and it doesn't count as completed.
        if (!(fields >> id >> size)) continue;
        ++completed;
        // The remote name is put together here by hand and must match the one the app uploads
        // under; if the two differ, each noted session is reported lost.
        const std::string url = backend.at("JH_TEST_BACKEND_SERVER_URL") + "/files/" + backend.at("JH_TEST_BACKEND_APP_ID") +
                                "/Sessions_" + id + "_720p.mp4";
        auto reply = platform::graphql::HttpGetRequest::Get(url, 64u * 1024u * 1024u, engine::CancellationToken(),
                                                            std::chrono::milliseconds(30000));
        // The expected bytes are computed afresh from the id and the noted size, so no local copy
        // is needed. A failed fetch, a wrong length and a single different byte all count as lost.
        if (reply.Error.empty() && reply.Body == Content(id, size)) {
            ++identical;
        } else {
            ++lost;
            std::cerr << "lost: " << id << " (" << (reply.Error.empty() ? "different bytes" : reply.Error) << ")\n";
        }
    }
    for (const fs::path folder : {root / "data", root / "data" / "Sessions", root / "cache" / "Sessions" / "Cache",
                                  root / "cache" / "Sessions" / "Temp"}) {
        std::error_code error;
        // With the error code, a folder that doesn't exist is passed over instead of throwing.
        for (const auto& entry : fs::directory_iterator(folder, error)) {
            const std::string name = entry.path().filename().string();
            // Nothing may stay in the Upload folder once drained, and no temporary anywhere.
            if (!entry.is_regular_file() || name.rfind("gateway-", 0) == 0) continue;
            // The Upload folder, data/Sessions, must be empty, so any regular file there counts.
            // Elsewhere only temporary names do: a finished "_720p.mp4" in Cache is a proper copy
            // and stays uncounted.
            if (!IsStray(name) && folder != root / "data" / "Sessions") continue;
            ++stray;
            std::cerr << "stray: " << entry.path().string() << "\n";
        }
    }
    std::cout << "files completed: " << completed << ", files on the server identical: " << identical
              << ", files lost: " << lost << ", stray files left: " << stray << "\n";
    // An empty journal fails as well, since a run that completed nothing has proved nothing.
    return lost == 0 && stray == 0 && completed > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: SessionKillLoopChild ROOT produce RUN | drain | verify\n";
        return 2;
    }
    const fs::path root = argv[1];
    const std::string mode = argv[2];
    const auto backend = BackendSettings();
    if (!backend.count("JH_TEST_BACKEND_URL")) {
        std::cerr << "no test backend settings (testbackend/start)\n";
        return 2;
    }
    fs::create_directories(root / "data");
    // Without RUN, "produce" falls through to the unknown mode message and exit code 2. Produce
    // itself has no way out of its loop, so it ends by the kill or an uncaught exception.
    if (mode == "produce" && argc > 3) return Produce(root, backend, argv[3]);
    if (mode == "drain") return Drain(root, backend);
    if (mode == "verify") return Verify(root, backend);
    std::cerr << "unknown mode " << mode << "\n";
    return 2;
}
