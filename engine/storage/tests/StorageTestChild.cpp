// The child process of the restart and kill tests. Modes:
//   prefs-write <file>       write three preferences, then end at once without closing anything
//   save-write <file>        save three keys, then end at once
//   prefs-loop <file> <fd>   forever: write a counter and a large text, then one byte to <fd>
//   save-loop <file> <fd>    forever: save a large record, then one byte to <fd>
#include "engine/storage/PreferenceStore.h"
#include "engine/storage/SaveFileStore.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include <unistd.h>

namespace {

constexpr size_t kBlobBase = 1 << 20;

std::string Blob(int n) { return std::string(kBlobBase + static_cast<size_t>(n % 97) * 1000, static_cast<char>('a' + n % 26)); }

void Acknowledge(int fd) {
    char byte = 'x';
    if (::write(fd, &byte, 1) != 1) std::_Exit(3);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    std::string mode = argv[1];
    std::string file = argv[2];
    if (mode == "prefs-write") {
        engine::PreferenceStore store(file);
        store.SetInt("saveSession", 0);
        store.SetFloat("playerSeed", 0.25f);
        store.SetString("ParseCurrentUser", "{\"objectId\":\"u1\"}");
        std::_Exit(0);
    }
    if (mode == "save-write") {
        engine::SaveFileStore store(file);
        store.Save("kTimesCompletedMetagame", 12);
        store.Save("kHasShownTVOnboarding", true);
        store.Save("kPlayedStandaloneMiniGameDict", std::map<std::string, bool>{{"7", true}});
        std::_Exit(0);
    }
    if (argc < 4) return 2;
    int fd = std::atoi(argv[3]);
    if (mode == "prefs-loop") {
        engine::PreferenceStore store(file);
        for (int n = 0;; ++n) {
            store.SetInt("counter", n);
            store.SetString("blob", Blob(n).substr(0, 100000));
            Acknowledge(fd);
        }
    }
    if (mode == "save-loop") {
        engine::SaveFileStore store(file);
        for (int n = 0;; ++n) {
            store.Save("record", nlohmann::json{{"n", n}, {"blob", Blob(n)}});
            Acknowledge(fd);
        }
    }
    return 2;
}
