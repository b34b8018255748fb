/*
 * Fills the placeholders in content locations just before they are fetched. SetInternalIdTransform
 * hands MyCustomTransform to the content system, which calls it with a location and fetches what
 * comes back; both tags go through ReplaceAll.
 */
#include "landing/loading/AddressableURLEvaluation.h"

#include "engine/base/Log.h"
#include "foundation/config/PlatformUtils.h"
#include "foundation/storage/PlayerPrefsStore.h"
#include "foundation/storage/RemoteContentBucketPaths.h"
#include "landing/loading/ISceneContentSystem.h"

namespace Fizzmoor::Common {

std::string AddressableURLEvaluation::gcsBucketPath() { return RemoteContentBucketPaths::gcsBucketPath(); }
std::string AddressableURLEvaluation::ossBucketPath() { return RemoteContentBucketPaths::ossBucketPath(); }

void AddressableURLEvaluation::SetInternalIdTransform() {
    // The hook goes to the content system that is current at this call.
    ISceneContentSystem::Current().SetLocationRewrite(&AddressableURLEvaluation::MyCustomTransform);
}

std::string AddressableURLEvaluation::ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    // An empty search text matches everywhere, so the loop below would never end.
    if (from.empty()) return text;
    size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        // Skips the inserted text, so a replacement that contains the tag is not expanded again:
        // "a" to "aa" turns "a-a" into "aa-aa".
        at += to.size();
    }
    return text;
}

std::string AddressableURLEvaluation::MyCustomTransform(const std::string& internalId) {
    std::string result = ReplaceAll(internalId, bucketPathTag, PlayerPrefsStore::addressableDefaultBucketPath());
    // Runs second, so an environment tag inside the bucket address is filled as well.
    result = ReplaceAll(std::move(result), environmentTag, PlatformUtils::environmentLongName);
    engine::LogInfo("[Addressable] internalId: " + result);
    return result;
}

}  // namespace Fizzmoor::Common
