/*
 * Holds two lists of video ids for a match and runs size sums, gallery saves and deletion over
 * them. Both lists go through the same helpers, SumOfTempSizes, SaveList and PurgeAll, and the
 * public methods just pick the list. The lists are static, which lets a running save keep a
 * pointer to one of them.
 */
#include "media/party/MetaGameVideoManager.h"

#include "media/sessionfiles/SessionFileManager.h"

#include "engine/base/Log.h"

#include <fmt/format.h>

#include <stdexcept>

namespace Fizzmoor::Common {
namespace {

int64_t SumOfTempSizes(const std::vector<std::string>& ids) {
    int64_t sum = 0;
    for (const std::string& id : ids) {
        // The try block sits inside the loop so that one refused id adds 0 and the ids after it
        // still count. Other exception types pass to the caller.
        try {
            sum += SessionFileManager::GetFileSize(id, SessionFileManager::Location::Temp);
        } catch (const std::invalid_argument&) {
            // An id that cannot name a file has no file; the store has logged the refusal.
        }
    }
    return sum;
}

using SaveResults = std::vector<VideoShareUtils::SaveResult>;

// The list is read again for the log line after the co_await, so the pointer must stay valid until
// the task ends, and the logged count is the list's size at that moment.
engine::Task<SaveResults> SaveList(const std::vector<std::string>* ids, const char* kind) {
    std::vector<engine::Task<VideoShareUtils::SaveResult>> saves;
    for (const std::string& id : *ids) saves.push_back(VideoShareUtils::SaveSessionVideo(id));
    SaveResults results = co_await engine::WhenAll(std::move(saves));
    engine::LogInfo(fmt::format("All {} {} videos are saved.", ids->size(), kind));
    co_return results;
}

void PurgeAll(std::vector<std::string>& ids) {
    // An id listed twice is purged twice; the second pass finds its files already gone.
    for (const std::string& id : ids) SessionFileManager::PurgeSingleFile(id);
    ids.clear();
}

}  // namespace

void MetaGameVideoManager::AddMetaGameVideo(const std::string& videoId) { metaGameVideoIds.push_back(videoId); }

void MetaGameVideoManager::AddMiniGameVideo(const std::string& videoId) { miniGameVideoIds.push_back(videoId); }

int64_t MetaGameVideoManager::GetSumOfMetaGameVideoFileSize() { return SumOfTempSizes(metaGameVideoIds); }

int64_t MetaGameVideoManager::GetSumOfMiniGameVideoFileSize() { return SumOfTempSizes(miniGameVideoIds); }

engine::Task<SaveResults> MetaGameVideoManager::SaveMetaGameVideosToGallery() {
    return SaveList(&metaGameVideoIds, "meta game");
}

engine::Task<SaveResults> MetaGameVideoManager::SaveMiniGameVideosToGallery() {
    return SaveList(&miniGameVideoIds, "mini game");
}

engine::Task<SaveResults> MetaGameVideoManager::SaveAllVideos() {
    engine::Task<SaveResults> highlights = SaveMetaGameVideosToGallery();
    engine::Task<SaveResults> miniGames = SaveMiniGameVideosToGallery();
    // Both tasks exist before the wait begins, so neither list waits for the other. Their order
    // here fixes both[0] as the highlights and both[1] as the mini games.
    std::vector<engine::Task<SaveResults>> saves{highlights, miniGames};
    std::vector<SaveResults> both = co_await engine::WhenAll(std::move(saves));
    engine::LogInfo(fmt::format("All {} game videos are saved.", metaGameVideoIds.size() + miniGameVideoIds.size()));
    SaveResults results = std::move(both[0]);
    results.insert(results.end(), both[1].begin(), both[1].end());
    co_return results;
}

void MetaGameVideoManager::Clear() {
    PurgeAll(metaGameVideoIds);
    PurgeAll(miniGameVideoIds);
}

void MetaGameVideoManager::ResetState() { Clear(); }

}  // namespace Fizzmoor::Common
