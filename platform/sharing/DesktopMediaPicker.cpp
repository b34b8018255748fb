/*
 * Runs an external file chooser as a child process and takes the path it prints as the picked
 * file. GetImageOrVideoFromGallery builds the command, claims the busy flag and hands the blocking
 * wait to the worker pool, or does it on the calling thread when there is no pool. The completion
 * runs on whichever thread did the waiting.
 */
#include "platform/sharing/DesktopMediaPicker.h"

#include "engine/async/WorkerPool.h"
#include "engine/base/Log.h"
#include "platform/url/XdgUrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace platform {

std::optional<std::vector<std::string>> DesktopMediaPicker::ChooserCommand(const std::string& title) {
    if (XdgUrlOpener::IsOnPath("zenity")) {
        return std::vector<std::string>{"zenity", "--file-selection", "--title=" + title,
                                        "--file-filter=Pictures and videos | *.png *.jpg *.jpeg *.mp4 *.mov *.webm *.mkv"};
    }
    if (XdgUrlOpener::IsOnPath("kdialog")) {
        return std::vector<std::string>{"kdialog", "--title", title, "--getopenfilename", ".",
                                        "*.png *.jpg *.jpeg *.mp4 *.mov *.webm *.mkv"};
    }
    return std::nullopt;
}

std::optional<std::string> DesktopMediaPicker::RunForOutput(const std::vector<std::string>& argv) {
    if (argv.empty()) return std::nullopt;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    // The pointers lead into argv's strings, which must stay unchanged until the spawn returns;
    // the null entry ends the list.
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end, or the read loop would never see end of file.
    close(pipeEnds[1]);
    std::string output;
    if (spawned == 0) {
        char buffer[4096];
        for (;;) {
            // Output is drained before waitpid, since a child blocked on a full pipe would never
            // exit.
            const ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
            if (n > 0) output.append(buffer, static_cast<size_t>(n));
            else if (n < 0 && errno == EINTR) continue;
            else break;
        }
    }
    close(pipeEnds[0]);
    if (spawned != 0) return std::nullopt;
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
    return output;
}

IMediaPicker::Permission DesktopMediaPicker::GetImageOrVideoFromGallery(Completion completion, const std::string& title) {
    auto command = ChooserCommand(title);
    if (!command) {
        engine::LogError("DesktopMediaPicker: no file chooser (zenity or kdialog) is installed");
        // Answered at once on the calling thread, without touching the busy flag.
        if (completion) completion(std::nullopt);
        return Permission::Granted;
    }
    // The exchange tests and claims in one step. A request made during another pick ends here and
    // its completion is not called.
    if (busy_->exchange(true)) return Permission::Granted;
    // Shares ownership of the flag, so the job can clear it even after the picker is destroyed.
    auto run = [busy = busy_, argv = std::move(*command), completion = std::move(completion)] {
        std::optional<std::string> path = RunForOutput(argv);
        if (path && path->empty()) path.reset();
        // Cleared before the completion runs, so that the completion can start another pick.
        busy->store(false);
        if (completion) completion(std::move(path));
    };
    if (engine::WorkerPool* pool = engine::WorkerPool::Current()) pool->Post(std::move(run));
    else run();
    return Permission::Granted;
}

}  // namespace platform
