/*
 * Gives tests an IDocument made from plain text that is always a query and has the same hash
 * whatever the text.
 */
#pragma once

#include "platform/graphql/IDocument.h"

#include <string>

namespace platform::graphql::testing {

class TestDocument : public IDocument {
public:
    explicit TestDocument(std::string text) : text_(std::move(text)), hash_{"md5Hash", "0"} {}
    OperationKind Kind() const override { return OperationKind::Query; }
    std::span<const uint8_t> Body() const override {
        // A view into text_ without a copy, valid only while this document lives.
        return {reinterpret_cast<const uint8_t*>(text_.data()), text_.size()};
    }
    const DocumentHash& Hash() const override { return hash_; }

private:
    std::string text_;
    DocumentHash hash_;
};

}  // namespace platform::graphql::testing
