/*
 * Keeps the registered intros in one map, which Register fills and Find searches.
 */
#include "landing/metagame/IntroPlay.h"

#include <map>

namespace Fizzmoor::Common {
namespace {

std::map<std::string, IntroPlay>& Registry() {
    static std::map<std::string, IntroPlay> registry;
    return registry;
}

}  // namespace

// Registering a name again overwrites its entry in place, so pointers from Find then see the new
// intro.
void IntroPlay::Register(const std::string& name, IntroPlay introPlay) { Registry()[name] = std::move(introPlay); }

const IntroPlay* IntroPlay::Find(const std::string& name) {
    if (name.empty()) return nullptr;
    auto it = Registry().find(name);
    return it == Registry().end() ? nullptr : &it->second;
}

}  // namespace Fizzmoor::Common
