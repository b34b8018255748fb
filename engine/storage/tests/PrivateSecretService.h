#pragma once

#include "engine/storage/SecretService.h"
#include "engine/storage/tests/TempFolder.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace engine::testing_support {

// A Secret Service of the test's own: a private D-Bus session bus with a gnome-keyring daemon on
// it (its keyring in a scratch home, unlocked with a throw-away password), pointed to by this
// process's DBUS_SESSION_BUS_ADDRESS for the scope. Start answers none, with the reason, where
// either program is missing or the service does not come up.
class PrivateSecretService {
public:
    static std::unique_ptr<PrivateSecretService> Start(std::string& whyNot) {
        auto service = std::unique_ptr<PrivateSecretService>(new PrivateSecretService());
        if (!service->Launch(whyNot)) return nullptr;
        return service;
    }
    ~PrivateSecretService() {
        for (pid_t pid : {keyring_, bus_}) {
            if (pid <= 0) continue;
            ::kill(pid, SIGTERM);
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
    }

private:
    PrivateSecretService()
        : home_(), runtime_(home_ / "run"), env_{{"HOME", home_.path().string()},
                                                {"XDG_RUNTIME_DIR", (home_ / "run").string()},
                                                {"XDG_DATA_HOME", (home_ / "data").string()},
                                                {"DISPLAY", std::nullopt},
                                                {"DBUS_SESSION_BUS_ADDRESS", std::nullopt}} {}

    // Runs `argv` with stdin from `input` (when given) and stdout into a pipe read back into `out`
    // up to the first line, when asked.
    static pid_t Spawn(const std::vector<std::string>& argv, const std::optional<std::string>& input, std::string* firstLine) {
        int in[2] = {-1, -1}, out[2] = {-1, -1};
        if (input && ::pipe(in) != 0) return -1;
        if (firstLine && ::pipe(out) != 0) return -1;
        pid_t pid = ::fork();
        if (pid == 0) {
            if (input) {
                ::dup2(in[0], 0);
                ::close(in[1]);
            }
            if (firstLine) {
                ::dup2(out[1], 1);
                ::close(out[0]);
            } else {
                std::freopen("/dev/null", "w", stdout);
            }
            std::freopen("/dev/null", "w", stderr);
            std::vector<char*> args;
            for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
            args.push_back(nullptr);
            ::execvp(args[0], args.data());
            ::_exit(127);
        }
        if (input) {
            ::close(in[0]);
            if (pid > 0) (void)!::write(in[1], input->data(), input->size());
            ::close(in[1]);
        }
        if (firstLine) {
            ::close(out[1]);
            char c;
            while (pid > 0 && ::read(out[0], &c, 1) == 1 && c != '\n') *firstLine += c;
            ::close(out[0]);
        }
        return pid;
    }

    bool Launch(std::string& whyNot) {
        std::filesystem::create_directories(runtime_);
        std::filesystem::permissions(runtime_, std::filesystem::perms::owner_all);
        std::string address;
        bus_ = Spawn({"dbus-daemon", "--session", "--nofork", "--print-address=1"}, std::nullopt, &address);
        if (bus_ <= 0 || address.empty()) {
            whyNot = "no private session bus (is dbus-daemon installed?)";
            return false;
        }
        address_.emplace("DBUS_SESSION_BUS_ADDRESS", address);
        keyring_ = Spawn({"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"},
                         std::string("throw-away"), nullptr);
        if (keyring_ <= 0) {
            whyNot = "gnome-keyring-daemon cannot start";
            return false;
        }
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        const std::filesystem::path keyring = home_ / "data" / "keyrings" / "login.keyring";
        std::string reason = "its login keyring was never written";
        while (std::chrono::steady_clock::now() < limit) {
            int status = 0;
            if (::waitpid(keyring_, &status, WNOHANG) == keyring_) {
                keyring_ = -1;
                whyNot = "gnome-keyring-daemon ended at once (is it installed?)";
                return false;
            }
            // Up once its unlocked keyring takes an item, not merely once it answers. A probe made
            // before the login keyring exists can leave this process's client without it, so the
            // probe waits for the keyring's file.
            if (std::filesystem::exists(keyring) && SecretService::Answers(reason)) {
                try {
                    SecretService::Put("jh-probe", "probe", "x");
                    SecretService::Delete("jh-probe", std::nullopt);
                    return true;
                } catch (const std::exception& error) {
                    reason = error.what();
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        whyNot = "the private Secret Service did not answer: " + reason;
        return false;
    }

    TempFolder home_;
    std::filesystem::path runtime_;
    ScopedEnvironment env_[5];
    std::optional<ScopedEnvironment> address_;
    pid_t bus_ = -1;
    pid_t keyring_ = -1;
};

}  // namespace engine::testing_support
