/*
 * Routes addresses to one process-wide opener that SetOpener replaces and OpenUrl reads on each
 * call.
 */
#include "foundation/views/InAppBrowser.h"

#include "engine/base/Log.h"

namespace {

InAppBrowser::Opener& CurrentOpener() {
    static InAppBrowser::Opener opener;
    return opener;
}

}  // namespace

void InAppBrowser::OpenUrl(const std::string& url) {
    // An empty std::function tests false here; calling it would throw std::bad_function_call.
    if (const Opener& opener = CurrentOpener()) {
        opener(url);
        return;
    }
    engine::LogInfo("InAppBrowser: no browser on this platform; not opening " + url);
}

void InAppBrowser::SetOpener(Opener opener) { CurrentOpener() = std::move(opener); }
