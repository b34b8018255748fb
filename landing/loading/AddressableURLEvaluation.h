#pragma once

#include <string>

namespace Fizzmoor::Common {

// The location rewrite of remote content: fills "BucketPath" with the bucket base address in use
// (preference addressableDefaultBucketPath, read at every call) and "Environment" with the
// environment's long name, in every location before it is fetched.
class AddressableURLEvaluation {
public:
    static constexpr const char* bucketPathTag = "BucketPath";
    static constexpr const char* environmentTag = "Environment";

    // The two bucket base addresses, from the configuration asset RemoteContentBucketPaths.
    static std::string gcsBucketPath();
    static std::string ossBucketPath();

    // Installs MyCustomTransform as the content system's rewrite hook.
    static void SetInternalIdTransform();
    // Exact, case-sensitive replacement of every occurrence; logs the result.
    static std::string MyCustomTransform(const std::string& internalId);
    static std::string ReplaceAll(std::string text, const std::string& from, const std::string& to);
};

}  // namespace Fizzmoor::Common
