#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace Fizzmoor::Common {

// Finished recordings on their way to their destination. A move that fails (most often a full
// disk under the destination) never costs the recording: the finished file is kept beside where
// the writer left it as "<name>.pending.mp4", with "<name>.pending.mp4.move" holding its
// destination, and RetryAll moves it once the destination can take it (at the next upload scan
// and at start). Thread-safe: moves and retries are serialised.
class PendingRecordingMoves {
public:
    // Moves `from` to `to` (its folder made when missing): a rename, or across file systems a copy
    // through a hidden temporary beside `to` that is flushed and placed whole, then the source is
    // removed. An existing `to` fails the move. Throws std::runtime_error naming both paths; a full
    // disk is called so.
    static void Move(const std::filesystem::path& from, const std::filesystem::path& to);

    // Keeps `finished` for a later move to `destination` after a failed move (logged with
    // `reason`); answers the kept file, or none when even keeping it failed (logged; the finished
    // file then stays where it is). Never throws.
    static std::optional<std::filesystem::path> Keep(const std::filesystem::path& finished,
                                                     const std::filesystem::path& destination,
                                                     const std::string& reason);

    // Moves every kept recording of `folder` whose destination can take it; a recording whose move
    // fails again stays kept (logged). Answers how many were moved. An empty folder argument means
    // the persistent data folder, where the writers put their files.
    static int RetryAll(std::filesystem::path folder = {});

    // Whether `fileName` names a kept recording or its destination record.
    static bool IsPendingFileName(const std::string& fileName);

    static constexpr const char* keptSuffix = ".pending.mp4";
    static constexpr const char* destinationSuffix = ".move";
};

}  // namespace Fizzmoor::Common
