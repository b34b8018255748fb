#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace platform::graphql {

enum class OperationKind { Query = 0, Mutation = 1, Subscription = 2 };

// The stored hash of a document: the algorithm's name and the hash value as text.
struct DocumentHash {
    std::string Algorithm;
    std::string Value;
};

// A fixed GraphQL document: its kind, its UTF-8 text and its stored hash.
class IDocument {
public:
    virtual ~IDocument() = default;
    virtual OperationKind Kind() const = 0;
    // The document text as bytes; a view of constant storage, valid for the life of the process.
    virtual std::span<const uint8_t> Body() const = 0;
    virtual const DocumentHash& Hash() const = 0;
};

}  // namespace platform::graphql
