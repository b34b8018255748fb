#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The desktop's Secret Service (through libsecret): texts kept by the desktop's key store,
// encrypted at rest and unlocked with the user's session. Items are keyed by a store name and an
// entry name. Every call is synchronous over the session bus and throws StorageException with the
// service's reason (never the secret) when the service does not answer or refuses.
class SecretService {
public:
    // Whether a Secret Service answers on this session's bus; the reason when none does.
    static bool Answers(std::string& whyNot);

    static void Put(std::string_view store, std::string_view name, std::string_view secret);
    static std::optional<std::string> Get(std::string_view store, std::string_view name);
    // Removes the entry (a missing one is no error); with no name, every entry of the store.
    static void Delete(std::string_view store, std::optional<std::string_view> name);
};

}  // namespace engine
