/*
 * Builds an upload's description and prints it as one line for the logs. ToString puts the fields
 * into JSON and uses LocalTimeText for the date, which is split into whole seconds and
 * milliseconds because strftime has no field for fractions.
 */
#include "media/upload/UploadRequest.h"

#include <nlohmann/json.hpp>

#include <ctime>

namespace Utils::Upload {
namespace {

std::string LocalTimeText(std::chrono::system_clock::time_point time) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    int millis = static_cast<int>(ms % 1000);
    // Times before 1970 give a negative remainder. For -1 ms the division gives 0 s and -1 ms,
    // corrected here to -1 s and 999 ms.
    if (millis < 0) {
        millis += 1000;
        --seconds;
    }
    std::tm local{};
    // Fills the caller's struct instead of a shared static one, as tasks are logged from several
    // threads.
    localtime_r(&seconds, &local);
    char buffer[40];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &local);
    char out[48];
    std::snprintf(out, sizeof out, "%s.%03d", buffer, millis);
    return out;
}

}  // namespace

UploadRequest::UploadRequest(std::string id, std::string fullLocalFilePath, std::string remoteFilename,
                             std::optional<std::chrono::system_clock::time_point> creationDate)
    : id(std::move(id)),
      fullLocalFilePath(std::move(fullLocalFilePath)),
      remoteFilename(std::move(remoteFilename)),
      creationDate(creationDate.value_or(std::chrono::system_clock::time_point{})) {}

std::string UploadRequest::ToString() const {
    // Keeps the fields in insertion order; the plain json type would sort them by name.
    nlohmann::ordered_json json;
    json["id"] = id;
    json["fullLocalFilePath"] = fullLocalFilePath;
    json["remoteFilename"] = remoteFilename;
    json["creationDate"] = LocalTimeText(creationDate);
    return "Utils.Upload.UploadRequest: " + json.dump();
}

}  // namespace Utils::Upload
