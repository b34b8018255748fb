#pragma once

#include "platform/graphql/Exceptions.h"
#include "platform/graphql/IInputValueFormatter.h"
#include "platform/graphql/ILeafValueParser.h"

#include <any>
#include <string>
#include <utility>

namespace platform::graphql {

// A serializer of one GraphQL scalar: a leaf parser from the reply's JSON kind TSerialized to the
// program value TRuntime, and an input formatter from TRuntime to JSON.
template <class TSerialized, class TRuntime>
class ScalarSerializer : public ILeafValueParser<TSerialized, TRuntime>, public IInputValueFormatter {
public:
    using ParseFunction = TRuntime (*)(const TSerialized&);
    using FormatFunction = Json (*)(const TRuntime&);

    ScalarSerializer(std::string typeName, ParseFunction parse, FormatFunction format)
        : typeName_(std::move(typeName)), parse_(parse), format_(format) {}

    std::string TypeName() const override { return typeName_; }

    TRuntime Parse(const TSerialized& serializedValue) const override { return parse_(serializedValue); }

    Json Format(const std::any& runtimeValue) const override {
        if (!runtimeValue.has_value()) return Json();
        const auto* value = std::any_cast<TRuntime>(&runtimeValue);
        if (!value) throw ArgumentException("runtimeValue");
        return format_(*value);
    }

private:
    std::string typeName_;
    ParseFunction parse_;
    FormatFunction format_;
};

}  // namespace platform::graphql
