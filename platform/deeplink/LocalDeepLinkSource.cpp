/*
 * Validates deep links, raises the well-formed ones and holds the process-wide source. The launch
 * link and later activations pass through the same IsWellFormed check, and a rejected one leaves
 * only a fixed warning. The current source is created on first use.
 */
#include "platform/deeplink/LocalDeepLinkSource.h"

#include "engine/base/Log.h"

#include <cctype>
#include <mutex>

namespace platform {

namespace {
constexpr const char* kMalformed = "[DeepLink] Ignored a malformed deep link.";
}  // namespace

bool IDeepLinkSource::IsWellFormed(std::string_view url) {
    if (url.empty() || url.size() > 2048) return false;
    size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == url.size()) return false;
    // The cast matters: isalpha is undefined for negative char values, which bytes above 0x7f can
    // be.
    if (!std::isalpha(static_cast<unsigned char>(url[0]))) return false;
    for (size_t i = 1; i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    for (char ch : url) {
        unsigned char c = static_cast<unsigned char>(ch);
        // Bytes from 0x80 up pass, so UTF-8 text in the rest is accepted.
        if (c <= 0x20 || c == 0x7f) return false;
    }
    return true;
}

// Raises no event, since nobody can have subscribed yet; the link is read through absoluteURL.
LocalDeepLinkSource::LocalDeepLinkSource(std::string launchUrl) {
    if (launchUrl.empty()) return;
    if (IsWellFormed(launchUrl))
        launchUrl_ = std::move(launchUrl);
    else
        engine::LogWarning(kMalformed);
}

bool LocalDeepLinkSource::Activate(const std::string& url) {
    if (!IsWellFormed(url)) {
        engine::LogWarning(kMalformed);
        return false;
    }
    deepLinkActivated.Invoke(url);
    return true;
}

namespace {
std::mutex gMutex;
std::shared_ptr<IDeepLinkSource> gCurrent;
}  // namespace

IDeepLinkSource& IDeepLinkSource::Current() {
    std::lock_guard lock(gMutex);
    if (!gCurrent) gCurrent = std::make_shared<LocalDeepLinkSource>();
    // The lock ends with the return, so the reference holds only while the source stays owned;
    // replacing it through SetCurrent can end that.
    return *gCurrent;
}

void IDeepLinkSource::SetCurrent(std::shared_ptr<IDeepLinkSource> source) {
    std::lock_guard lock(gMutex);
    // Setting null makes the next Current create a new local source.
    gCurrent = std::move(source);
}

}  // namespace platform
