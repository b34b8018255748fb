/*
 * Stores, reads and removes secrets through libsecret's blocking password calls, addressing each
 * item by the store and name attributes that Schema declares. Each call passes the same schema and
 * an error slot that starts null. Put, Get and Delete turn a set error into an exception through
 * Throw, while Answers hands the message back and returns false. Nothing is kept between calls but
 * the constant schema.
 */
#include "engine/storage/SecretService.h"

#include "engine/storage/StorageException.h"

#include <libsecret/secret.h>

#include <memory>

namespace engine {
namespace {

// The attribute array ends at the null name. The schema is static because callers use the returned
// pointer after this function has ended.
const SecretSchema* Schema() {
    static const SecretSchema schema = {
        "jollyhop.ProtectedStorage",
        SECRET_SCHEMA_NONE,
        {{"store", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"name", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

struct ErrorDeleter {
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorDeleter>;

// Takes ownership of error, which may be null, and frees it as the exception leaves, after its
// message has been copied into the exception's text.
[[noreturn]] void Throw(const char* what, GError* error) {
    ErrorPtr owned(error);
    throw StorageException(std::string("SecretService: ") + what + ": " + (error ? error->message : "no reason given"));
}

}  // namespace

bool SecretService::Answers(std::string& whyNot) {
    GError* error = nullptr;
    // Asks for an item no one stores: the answer (none) proves the service is there and unlocked.
    gchar* found = secret_password_lookup_sync(Schema(), nullptr, &error, "store", "", "name", "", nullptr);
    if (found) secret_password_free(found);
    if (error) {
        ErrorPtr owned(error);
        whyNot = error->message;
        return false;
    }
    return true;
}

void SecretService::Put(std::string_view store, std::string_view name, std::string_view secret) {
    // A string_view need not end in a null byte, which the C calls rely on, so each one is copied
    // first.
    const std::string storeText(store), nameText(name), secretText(secret), label = "jollyhop " + nameText;
    GError* error = nullptr;
    if (!secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secretText.c_str(), nullptr,
                                    &error, "store", storeText.c_str(), "name", nameText.c_str(), nullptr)) {
        Throw(("cannot store '" + nameText + "'").c_str(), error);
    }
}

std::optional<std::string> SecretService::Get(std::string_view store, std::string_view name) {
    const std::string storeText(store), nameText(name);
    GError* error = nullptr;
    gchar* found =
        secret_password_lookup_sync(Schema(), nullptr, &error, "store", storeText.c_str(), "name", nameText.c_str(), nullptr);
    // A null result alone is ambiguous: with an error it is a failure, without one no item
    // matched.
    if (error) Throw(("cannot read '" + nameText + "'").c_str(), error);
    if (!found) return std::nullopt;
    std::string secret(found);
    secret_password_free(found);
    return secret;
}

void SecretService::Delete(std::string_view store, std::optional<std::string_view> name) {
    const std::string storeText(store);
    GError* error = nullptr;
    if (name) {
        const std::string nameText(*name);
        secret_password_clear_sync(Schema(), nullptr, &error, "store", storeText.c_str(), "name", nameText.c_str(), nullptr);
    } else {
        // Leaving out the name attribute widens the match to the whole store.
        secret_password_clear_sync(Schema(), nullptr, &error, "store", storeText.c_str(), nullptr);
    }
    // The clear call also returns false when nothing matched, so the error alone decides.
    if (error) Throw("cannot delete", error);
}

}  // namespace engine
