/*
 * Splits the query of a link into name and value pairs, decodes them and sorts them into control
 * parameters and custom metadata by the first character of the name.
 */
#include "landing/loading/AttributionLink.h"

#include <cctype>

namespace Fizzmoor::Common {
namespace {

std::string Decode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            // In a query a plus stands for a space; a literal plus arrives as "%2B".
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            // Both digits were checked above, so the conversion cannot throw. A malformed escape
            // such as "%zz" or a trailing "%" is kept as it stands.
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::optional<AttributionLink> AttributionLink::FromUrl(const std::string& url) {
    size_t query = url.find('?');
    if (query == std::string::npos) return std::nullopt;
    std::string rest = url.substr(query + 1);
    if (size_t fragment = rest.find('#'); fragment != std::string::npos) rest.resize(fragment);
    AttributionLink link;
    size_t start = 0;
    // For "a=1&b" the pairs start at 0 and 4; the next start, 6, is past the size of 5 and ends
    // the loop.
    while (start <= rest.size()) {
        size_t end = rest.find('&', start);
        if (end == std::string::npos) end = rest.size();
        std::string pair = rest.substr(start, end - start);
        if (!pair.empty()) {
            size_t eq = pair.find('=');
            // Decoding after the split keeps an escaped "&" or "=" inside its name or value.
            std::string name = Decode(pair.substr(0, eq));
            std::string value = eq == std::string::npos ? std::string() : Decode(pair.substr(eq + 1));
            if (!name.empty()) {
                if (name[0] == '$' || name[0] == '~') {
                    // A repeated name keeps its last value.
                    link.properties.controlParameters[name] = value;
                } else {
                    link.content.customMetadata[name] = value;
                }
            }
        }
        start = end + 1;
    }
    return link;
}

}  // namespace Fizzmoor::Common
