#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>

namespace Fizzmoor::Common {

// The content object of an attribution (deep) link: its custom metadata map.
struct AttributionLinkContent {
    std::map<std::string, std::string> customMetadata;
    nlohmann::json ToJson() const { return {{"customMetadata", customMetadata}}; }
};

// The link properties: the control-parameter map.
struct AttributionLinkProperties {
    std::map<std::string, std::string> controlParameters;
    nlohmann::json ToJson() const { return {{"controlParameters", controlParameters}}; }
};

// A link the app was opened with, as the attribution session reports it: query parameters whose
// names start with '$' or '~' are control parameters, the others custom metadata (percent-decoded).
// None for a link without a query.
struct AttributionLink {
    AttributionLinkContent content;
    AttributionLinkProperties properties;

    static std::optional<AttributionLink> FromUrl(const std::string& url);
};

}  // namespace Fizzmoor::Common
