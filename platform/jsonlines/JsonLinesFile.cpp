/*
 * Append turns the record into one line before it takes the lock, then opens, rotates and writes
 * under it. OpenIfNeeded sets size_ from the disk, and each successful write adds to it, so the
 * limit also counts lines from earlier runs.
 */
#include "platform/jsonlines/JsonLinesFile.h"

#include <system_error>

namespace platform {

JsonLinesFile::JsonLinesFile(std::filesystem::path file, uint64_t maxBytes) : file_(std::move(file)), maxBytes_(maxBytes) {}

void JsonLinesFile::OpenIfNeeded() {
    if (out_.is_open()) return;
    std::error_code ec;
    // Errors are ignored here because a missing folder shows up as a stream that did not open.
    std::filesystem::create_directories(file_.parent_path(), ec);
    out_.open(file_, std::ios::app | std::ios::binary);
    size_ = std::filesystem::exists(file_, ec) ? std::filesystem::file_size(file_, ec) : 0;
}

void JsonLinesFile::Append(const nlohmann::json& record) {
    // Without an indent the dump stays on one line, with newlines in strings escaped. Invalid
    // UTF-8 is replaced instead of throwing.
    std::string line = record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    line += '\n';
    std::lock_guard lock(mutex_);
    OpenIfNeeded();
    // With a limit of 200, a file of 180 bytes and a line of 30 rotate first. An empty file takes
    // any line, even one over the limit.
    if (out_.is_open() && size_ > 0 && size_ + line.size() > maxBytes_) {
        out_.close();
        std::error_code ec;
        std::filesystem::path older = file_;
        older += ".1";
        std::filesystem::rename(file_, older, ec);
        OpenIfNeeded();
    }
    if (!out_.is_open()) {
        ++failedWrites_;
        return;
    }
    out_ << line;
    out_.flush();
    if (!out_) {
        ++failedWrites_;
        // Closing makes the next Append open the file afresh, which clears the error state and
        // reads the size again.
        out_.close();
        return;
    }
    size_ += line.size();
}

}  // namespace platform
