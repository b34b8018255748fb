/*
 * Keeps content inactive until a submitted password hashes to the expected digest. OnCreated hides
 * the content, OnStarted settles digest and salt and focuses the field, and each submission then
 * runs through Digest and Matches. A match destroys the panel's own object; a mismatch changes
 * neither digest nor salt, so another try can follow.
 */
#include "tools/admin/PasswordProtectView.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "foundation/config/GlobalConfig.h"
#include "foundation/logging/Logger.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cctype>
#include <stdexcept>

namespace Fizzmoor::Common {

void PasswordProtectView::OnCreated() {
    if (engine::GameObject* content = guardedContent.get()) content->SetActive(false);
}

void PasswordProtectView::OnStarted() {
    // Digest and salt are taken as a pair: a scene digest keeps the scene's salt, while a scene
    // salt without a digest is overwritten.
    if (shasum.empty()) {
        try {
            const GlobalConfig& config = GlobalConfig::instance();
            shasum = config.staffPasswordDigest;
            salt = config.staffPasswordSalt;
        } catch (const std::exception& error) {
            // Locked for good: without a digest nothing matches.
            Logger::LogError(std::string("PasswordProtectView: no configuration: ") + error.what());
        }
    }
    if (shasum.empty()) engine::LogWarning(kNoDigestLog);
    FocusField();
}

void PasswordProtectView::FocusField() {
    engine::ui::InputField* field = passwordField.get();
    if (!field) return;
    if (engine::ui::EventSystem* events = engine::ui::EventSystem::current()) events->SetSelectedGameObject(&field->gameObject());
    field->ActivateInputField();
}

// The lead byte tells how many bytes to skip, so "é" (0xC3 0xA9) becomes one "?". A configured
// digest must come from text converted the same way.
std::vector<uint8_t> PasswordProtectView::AsciiBytes(std::string_view utf8) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        size_t length = 1;
        if (lead >= 0xF0) length = 4;
        else if (lead >= 0xE0) length = 3;
        else if (lead >= 0xC0) length = 2;
        bytes.push_back(lead < 0x80 ? lead : static_cast<uint8_t>('?'));
        // A continuation byte without its lead counts as one character of its own.
        if (lead >= 0x80 && lead < 0xC0) length = 1;
        // May step past the end when the last sequence is cut short; the loop test then stops
        // before another read.
        i += length;
    }
    return bytes;
}

std::string PasswordProtectView::Digest(std::string_view saltText, std::string_view value) {
    std::vector<uint8_t> input = AsciiBytes(saltText);
    const std::vector<uint8_t> password = AsciiBytes(value);
    // Salt first, with no separator: salt "ab" and password "cd" hash as "abcd". Another order
    // would no longer match stored digests.
    input.insert(input.end(), password.begin(), password.end());
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(input.data(), input.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
        OPENSSL_cleanse(input.data(), input.size());
        throw std::runtime_error("SHA-256 failed");
    }
    OPENSSL_cleanse(input.data(), input.size());
    static const char* hex = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        // High half first, so 0x3F becomes "3f" and the 32 bytes give 64 digits.
        text += hex[digest[i] >> 4];
        text += hex[digest[i] & 0x0F];
    }
    return text;
}

bool PasswordProtectView::Matches(const std::string& digest, const std::string& expected) {
    // CRYPTO_memcmp reads the same length from both texts, so the sizes must agree first.
    if (expected.empty() || digest.size() != expected.size()) return false;
    std::string lower(expected.size(), '\0');
    // Only `expected` is lowered; `digest` must already be lower case, as Digest makes it. The
    // unsigned cast matters because tolower is undefined for negative values other than EOF.
    for (size_t i = 0; i < expected.size(); ++i) lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(expected[i])));
    return CRYPTO_memcmp(digest.data(), lower.data(), digest.size()) == 0;
}

void PasswordProtectView::OnSubmitPassword(const std::string& value) {
    if (Matches(Digest(salt, value), shasum)) {
        engine::LogInfo(kUnlockedLog);
        // The guarded content must not lie under this object, or the Destroy below would take it
        // along.
        if (engine::GameObject* content = guardedContent.get()) content->SetActive(true);
        engine::Destroy(&gameObject());
        return;
    }
    engine::LogWarning(kWrongPasswordLog);
    if (!passwordField) return;
    passwordField->SetText("");
    FocusField();
}

}  // namespace Fizzmoor::Common
