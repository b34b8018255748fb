#include "media/sessionfiles/SessionFileManager.h"

#include "engine/base/Log.h"
#include "engine/storage/AppPaths.h"
#include "foundation/config/GlobalConfig.h"
#include "foundation/logging/Logger.h"
#include "media/recording/SceneRecorderQualityExtensions.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <system_error>

namespace Fizzmoor::Common {
namespace fs = std::filesystem;
namespace {

struct Folders {
    std::optional<fs::path> persistent;
    std::optional<fs::path> cache;
};

Folders& Overrides() {
    static Folders folders;
    return folders;
}

std::unique_ptr<SessionFileManager>& OptionalInstance() {
    static std::unique_ptr<SessionFileManager> instance;
    return instance;
}

fs::path PersistentDataPath() {
    return Overrides().persistent ? *Overrides().persistent : engine::AppPaths::PersistentDataPath();
}

fs::path TemporaryCachePath() {
    return Overrides().cache ? *Overrides().cache : engine::AppPaths::TemporaryCachePath();
}

// Printable for a log line: anything outside plain ASCII as \xNN.
std::string Printable(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char buffer[5];
            std::snprintf(buffer, sizeof buffer, "\\x%02x", c);
            out += buffer;
        }
    }
    return out;
}

std::string SessionFileName(const std::string& localId, SceneRecorder::Quality quality, const char* extension) {
    if (!SessionFileManager::IsValidLocalId(localId)) {
        throw std::invalid_argument("localId: not a session local id: \"" + Printable(localId) + "\"");
    }
    return localId + "_" + SceneRecorderQualityExtensions::Description(quality) + extension;
}

bool StartsWith(const fs::path& path, const fs::path& folder) {
    auto p = path.lexically_normal();
    auto f = folder.lexically_normal();
    auto [folderEnd, pathAt] = std::mismatch(f.begin(), f.end(), p.begin(), p.end());
    // A trailing separator of the folder leaves an empty last element.
    return (folderEnd == f.end() || (std::next(folderEnd) == f.end() && folderEnd->empty())) && pathAt != p.end();
}

}  // namespace

std::optional<std::string> FindLocalSessionFile(const std::string& fileName) {
    using Location = SessionFileManager::Location;
    const fs::path temp = SessionFileManager::GetLocalRootPath(Location::Temp) / fileName;
    if (fs::exists(temp)) return temp.string();
    const fs::path cache = SessionFileManager::GetLocalRootPath(Location::Cache) / fileName;
    if (fs::exists(cache)) return cache.string();
    const fs::path upload = SessionFileManager::GetLocalRootPath(Location::Upload) / fileName;
    if (fs::exists(upload)) {
        // The Upload file stays until its upload has succeeded; an existing copy is kept.
        fs::copy_file(upload, cache, fs::copy_options::skip_existing);
        return cache.string();
    }
    return std::nullopt;
}

SessionFileManager::SessionFileManager(std::string serverRootPath, std::string applicationId)
    : serverRootPath_(std::move(serverRootPath)), applicationId_(std::move(applicationId)) {}

SessionFileManager& SessionFileManager::instance() {
    if (!OptionalInstance()) Initialize(std::nullopt);
    if (!OptionalInstance()) throw std::runtime_error("Failed to initialize SessionFileManager.");
    return *OptionalInstance();
}

void SessionFileManager::Initialize(std::optional<std::string> optionalServerRootPath) {
    if (OptionalInstance()) return;
    GlobalConfig& config = GlobalConfig::instance();
    std::string root = optionalServerRootPath ? *optionalServerRootPath : config.parseEndpoint;
    OptionalInstance() = std::make_unique<SessionFileManager>(std::move(root), config.parseApplicationId);
    for (Location location : {Location::Upload, Location::Cache, Location::Temp}) {
        CreateDirectoryIfNeeded(GetLocalRootPath(location));
    }
    Logger::Log("Initialized SessionFileManager");
}

void SessionFileManager::Reinitalize(std::optional<std::string> optionalServerRootPath) {
    OptionalInstance().reset();
    Initialize(std::move(optionalServerRootPath));
}

void SessionFileManager::CreateDirectoryIfNeeded(const fs::path& directoryPath) {
    if (fs::is_directory(directoryPath)) return;
    fs::create_directories(directoryPath);  // throws fs::filesystem_error with the path
    Logger::Log("Created directory " + directoryPath.string());
}

fs::path SessionFileManager::GetLocalRootPath(Location location) {
    switch (location) {
        case Location::Upload: return PersistentDataPath() / serverRoot;
        case Location::Cache: return TemporaryCachePath() / serverRoot / "Cache";
        case Location::Temp: return TemporaryCachePath() / serverRoot / "Temp";
    }
    throw std::invalid_argument("Unknown location type " + std::to_string(static_cast<int32_t>(location)) + ".");
}

std::string SessionFileManager::GetRemoteFilename(const std::string& path) {
    return std::string(serverRoot) + "_" + engine::AppPaths::GetFileName(path);
}

std::string SessionFileManager::GetLocalSessionVideoPath(const std::string& localId, SceneRecorder::Quality quality,
                                                         Location location) {
    std::string name = SessionFileName(localId, quality, ".mp4");
    return (GetLocalRootPath(location) / name).string();
}

std::string SessionFileManager::GetLocalSessionVideoThumbnailPath(const std::string& localId,
                                                                  SceneRecorder::Quality quality, Location location) {
    std::string name = SessionFileName(localId, quality, ".jpg");
    return (GetLocalRootPath(location) / name).string();
}

bool SessionFileManager::IsPathLocalPath(const std::string& path) {
    for (Location location : {Location::Upload, Location::Cache, Location::Temp}) {
        if (StartsWith(path, GetLocalRootPath(location))) return true;
    }
    return false;
}

bool SessionFileManager::IsValidLocalId(const std::string& localId) {
    bool valid = !localId.empty();
    for (char c : localId) {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                             c == '-';
        valid = valid && allowed;
    }
    if (!valid) Logger::LogError("SessionFileManager: refused the session local id \"" + Printable(localId) + "\"");
    return valid;
}

std::string SessionFileManager::GetRemoteSessionVideoPath(const std::string& localId,
                                                          SceneRecorder::Quality quality) const {
    return serverRootPath_ + "/files/" + applicationId_ + "/" + std::string(serverRoot) + "_" +
           SessionFileName(localId, quality, ".mp4");
}

std::string SessionFileManager::GetRemoteSessionVideoThumbnailPath(const std::string& localId,
                                                                   SceneRecorder::Quality quality) const {
    return serverRootPath_ + "/files/" + applicationId_ + "/" + std::string(serverRoot) + "_" +
           SessionFileName(localId, quality, ".jpg");
}

std::string SessionFileManager::GetSessionVideoPath(const std::string& localId, SceneRecorder::Quality quality) const {
    if (auto local = FindLocalSessionFile(SessionFileName(localId, quality, ".mp4"))) return *local;
    return GetRemoteSessionVideoPath(localId, quality);
}

std::string SessionFileManager::GetSessionVideoThumbnailPath(const std::string& localId,
                                                             SceneRecorder::Quality quality) const {
    if (auto local = FindLocalSessionFile(SessionFileName(localId, quality, ".jpg"))) return *local;
    return GetRemoteSessionVideoThumbnailPath(localId, quality);
}

std::vector<std::string> SessionFileManager::ListFiles(Location location) {
    std::vector<std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(GetLocalRootPath(location))) {
        if (entry.is_regular_file()) files.push_back(entry.path().string());
    }
    return files;
}

int SessionFileManager::PurgeFiles(Location location) {
    int deleted = 0;
    for (const std::string& file : ListFiles(location)) {
        std::error_code error;
        if (fs::remove(file, error) && !error) {
            ++deleted;
        } else if (error) {
            Logger::LogError("SessionFileManager: could not delete " + file + ": " + error.message());
        }
    }
    return deleted;
}

int SessionFileManager::PurgeSingleFile(const std::string& localId) {
    int count = 0;
    for (Location location : {Location::Upload, Location::Cache, Location::Temp}) {
        try {
            for (const std::string& path : {GetLocalSessionVideoPath(localId, SceneRecorder::Quality::P720, location),
                                            GetLocalSessionVideoThumbnailPath(localId, SceneRecorder::Quality::P720,
                                                                              location)}) {
                fs::remove(path);  // a missing file is no error
            }
            count += 2;
        } catch (const std::exception& error) {
            Logger::LogError(std::string("SessionFileManager: ") + error.what());
        }
    }
    return count;
}

int64_t SessionFileManager::GetFileSize(const std::string& localId, Location location) {
    const std::string path = GetLocalSessionVideoPath(localId, SceneRecorder::Quality::P720, location);
    std::error_code error;
    const auto size = fs::file_size(path, error);
    if (error) {
        engine::LogWarning("File not found at " + path);
        return 0;
    }
    return static_cast<int64_t>(size);
}

void SessionFileManager::SetRootFolder(std::optional<fs::path> root) { SetAppFolders(root, root); }

void SessionFileManager::SetAppFolders(std::optional<fs::path> persistentDataPath,
                                       std::optional<fs::path> temporaryCachePath) {
    Overrides() = Folders{std::move(persistentDataPath), std::move(temporaryCachePath)};
}

}  // namespace Fizzmoor::Common
