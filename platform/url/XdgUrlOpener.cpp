/*
 * Starts desktop programs for web addresses, mail links and the settings page. Both open calls
 * first ask the injected session check, then hand a program name and its arguments to the injected
 * launcher. The default constructor wires in the real static functions, and the other constructor
 * lets a caller replace them.
 */
#include "platform/url/XdgUrlOpener.h"

#include "engine/base/Log.h"
#include "platform/url/UrlOpener.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

extern char** environ;

namespace platform {

namespace {

constexpr const char* kSettingsProgram = "gnome-control-center";

std::string Redacted(const std::string& url) {
    // A mail link carries the device report in its body; the log keeps only the address part.
    const size_t query = url.find('?');
    return query == std::string::npos ? url : url.substr(0, query) + "?...";
}

}  // namespace

XdgUrlOpener::XdgUrlOpener() : XdgUrlOpener(&XdgUrlOpener::Spawn, &XdgUrlOpener::InDesktopSession, &XdgUrlOpener::IsOnPath) {}

XdgUrlOpener::XdgUrlOpener(Launcher launcher, std::function<bool()> inDesktopSession,
                           std::function<bool(const std::string&)> onPath)
    : launcher_(std::move(launcher)), inDesktopSession_(std::move(inDesktopSession)), onPath_(std::move(onPath)) {}

bool XdgUrlOpener::OpenUrl(const std::string& url) {
    if (!UrlOpener::IsOpenable(url)) {
        engine::LogError("UrlOpener: refused to open '" + Redacted(url) + "': only http, https and mailto addresses are opened");
        return false;
    }
    if (!inDesktopSession_()) {
        engine::LogWarning("UrlOpener: no desktop session; not opening " + Redacted(url));
        return false;
    }
    // Success means only that xdg-open was started; what it does with the address afterwards is
    // not reported back.
    if (!launcher_({"xdg-open", url})) {
        engine::LogError("UrlOpener: could not start xdg-open for " + Redacted(url));
        return false;
    }
    return true;
}

bool XdgUrlOpener::OpenAppSettings() {
    if (!inDesktopSession_() || !onPath_(kSettingsProgram)) {
        engine::LogInfo("UrlOpener: this desktop has no settings page for the app; nothing opened");
        return false;
    }
    if (!launcher_({kSettingsProgram, "applications"})) {
        engine::LogError(std::string("UrlOpener: could not start ") + kSettingsProgram);
        return false;
    }
    return true;
}

bool XdgUrlOpener::Spawn(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    std::vector<char*> args;
    // The pointers borrow from argv, which outlives the spawn call. The list must end with a null
    // pointer, as for exec.
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
    // posix_spawnp returns the error number itself, so errno is not read here.
    if (error != 0) {
        engine::LogError("UrlOpener: posix_spawnp " + argv[0] + ": " + std::strerror(error));
        return false;
    }
    // Without a wait the finished child would stay as a zombie. The thread captures only the pid,
    // so it depends on no object's lifetime.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

bool XdgUrlOpener::InDesktopSession() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no session.
    return (x11 && *x11) || (wayland && *wayland);
}

bool XdgUrlOpener::IsOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::stringstream dirs(path);
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (dir.empty()) continue;
        const std::string candidate = dir + "/" + program;
        struct stat info {};
        // Directories can carry the execute bit too, hence the test for a regular file.
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0) return true;
    }
    return false;
}

}  // namespace platform
