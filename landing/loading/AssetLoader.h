#pragma once

#include "landing/loading/AssetLoaderReference.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Fizzmoor::Common {

// The asset loads one component started, by asset reference (content key), so it can find their
// results and give them back to the content system. Misuse is logged, never thrown, except a
// ReleaseReferences of a reference that was never loaded. Main thread.
class AssetLoader {
public:
    static constexpr const char* kFindMissing = "Attempt to find a reference that does not exist!";
    static constexpr const char* kFindFailed = "AsyncOperation has failed";
    static constexpr const char* kReleaseMissing = "Attempting to release a reference that does not exist!";
    static constexpr const char* kReleaseInvalid = "Attempting to release a handle that is invalid!";

    std::map<std::string, std::shared_ptr<AssetLoaderReference>> assetsDictionary;

    // A new entry for the reference (replacing an earlier one without releasing it), loading.
    void LoadReference(const std::string& reference);
    void LoadReferences(const std::vector<std::string>& references);
    // The entry, or null (logged) when the reference was never loaded; a failed entry is logged
    // and still returned.
    AssetLoaderReference* FindReference(const std::string& reference) const;
    // Releases a succeeded entry's handle; entries still loading or failed are left as they are.
    void ReleaseReference(const std::string& reference, bool removeEntryOnRelease);
    // Throws std::out_of_range for a reference that was never loaded.
    void ReleaseReferences(const std::vector<std::string>& references);
    void ReleaseAllReferences();
};

}  // namespace Fizzmoor::Common
