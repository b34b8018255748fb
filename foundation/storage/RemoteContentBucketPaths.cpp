/*
 * Loads two addresses from a built-in JSON asset on the first call to either getter and then
 * serves both from that one copy.
 */
#include "foundation/storage/RemoteContentBucketPaths.h"

#include "foundation/config/BuiltInResources.h"

namespace {
struct Paths {
    std::string gcs;
    std::string oss;
};
const Paths& Load() {
    static const Paths paths = [] {
        Paths p;
        // Without a JSON object both paths stay empty; value() likewise gives "" for an absent
        // member.
        if (auto json = BuiltInResources::LoadJson("config/RemoteContentBucketPaths.json"); json && json->is_object()) {
            p.gcs = json->value("gcsBucketPath", "");
            p.oss = json->value("ossBucketPath", "");
        }
        return p;
    }();
    return paths;
}
}  // namespace

const std::string& RemoteContentBucketPaths::gcsBucketPath() { return Load().gcs; }
const std::string& RemoteContentBucketPaths::ossBucketPath() { return Load().oss; }
