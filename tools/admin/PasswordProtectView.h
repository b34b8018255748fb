#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/InputField.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Fizzmoor::Common {

// A panel a scene places over what it guards: the guarded content stays inactive while locked;
// submitting the right password activates it and destroys the panel (and everything under it); a
// wrong one is logged (never its text), clears the field and keeps typing in it. The panel holds
// only a salted SHA-256 digest, taken from the global configuration at start unless the scene
// set one, and compares in constant time. Without a digest it stays locked. Main thread.
class PasswordProtectView : public engine::Component {
public:
    static constexpr const char* kWrongPasswordLog = "PasswordProtectView: wrong password; the field is cleared for another try";
    static constexpr const char* kUnlockedLog = "PasswordProtectView: unlocked";
    static constexpr const char* kNoDigestLog = "PasswordProtectView: no password digest is configured; the panel stays locked";

    engine::Ref<engine::ui::InputField> passwordField;
    // What the panel guards: inactive until the right password.
    engine::Ref<engine::GameObject> guardedContent;
    // 64 hexadecimal digits, either case; empty: taken from the configuration at start.
    std::string shasum;
    // Hashed before the password; empty: the plain digest of the password.
    std::string salt;

    void OnCreated() override;
    void OnStarted() override;
    void OnSubmitPassword(const std::string& value);

    // The text as 7-bit ASCII, one byte per code point, "?" for every character outside ASCII.
    static std::vector<uint8_t> AsciiBytes(std::string_view utf8);
    // Lower-case hexadecimal SHA-256 of the salt's and the value's ASCII bytes.
    static std::string Digest(std::string_view salt, std::string_view value);
    // Whole-text equality, ignoring the case of `expected`, in time independent of where they differ.
    static bool Matches(const std::string& digest, const std::string& expected);

private:
    // Selects the field and activates it, so typing goes on in it.
    void FocusField();
};

}  // namespace Fizzmoor::Common
