#pragma once

#include <optional>
#include <string>

// The reply of the file upload, as the plain client reads it by member name.
class CreateFileGQL {
public:
    struct FileInfoSelection {
        std::string name;
        std::string url;
    };
    struct CreateFilePayloadSelection {
        std::optional<FileInfoSelection> fileInfo;
    };
    struct Response {
        std::optional<CreateFilePayloadSelection> createFile;
    };
};
