#pragma once

#include <string>

// The default and the alternative base address of the remote content: settings in the asset
// "config/RemoteContentBucketPaths.json" ({"gcsBucketPath": ..., "ossBucketPath": ...}).
class RemoteContentBucketPaths {
public:
    static const std::string& gcsBucketPath();
    static const std::string& ossBucketPath();
};
