/*
 * Holds the process-wide opener and the check on which addresses may go to the system. One
 * installed through Use takes precedence over the static desktop opener.
 */
#include "platform/url/UrlOpener.h"

#include "platform/url/XdgUrlOpener.h"

namespace platform {

namespace {

std::shared_ptr<IUrlOpener>& Installed() {
    static std::shared_ptr<IUrlOpener> opener;
    return opener;
}

}  // namespace

IUrlOpener& UrlOpener::Current() {
    static XdgUrlOpener desktop;
    if (const auto& opener = Installed()) return *opener;
    return desktop;
}

void UrlOpener::Use(std::shared_ptr<IUrlOpener> opener) { Installed() = std::move(opener); }

bool UrlOpener::IsOpenable(const std::string& url) {
    size_t prefix = 0;
    for (const char* scheme : {"https://", "http://", "mailto:"}) {
        const std::string s(scheme);
        // The strict size test demands something after the scheme: "mailto:" is 7 characters long,
        // so it fails alone and passes from 8 on.
        if (url.size() > s.size() && url.compare(0, s.size(), s) == 0) {
            prefix = s.size();
            break;
        }
    }
    if (prefix == 0) return false;
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7F) return false;
    }
    return true;
}

}  // namespace platform
