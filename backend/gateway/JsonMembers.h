#pragma once

#include "platform/graphql/Json.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <string_view>

// Reading members of reply objects by name: absent and null are none; a member of the wrong
// kind throws std::runtime_error naming it.
class JsonMembers {
public:
    // A reply body as JSON, nested at most as deep as the typed client accepts; a text that is not
    // JSON or nests deeper gives a discarded value.
    static nlohmann::json Parse(std::string_view text) {
        bool tooDeep = false;
        nlohmann::json::parser_callback_t limitDepth = [&tooDeep](int depth, nlohmann::json::parse_event_t,
                                                                   nlohmann::json&) {
            if (depth >= platform::graphql::MaxJsonDepth) tooDeep = true;
            return !tooDeep;
        };
        nlohmann::json value = nlohmann::json::parse(text.begin(), text.end(), limitDepth, false);
        return tooDeep ? nlohmann::json(nlohmann::json::value_t::discarded) : value;
    }
    // The member when it is an object, nullptr when none.
    static const nlohmann::json* Object(const nlohmann::json& parent, const char* name) {
        const nlohmann::json* member = Find(parent, name);
        if (member && !member->is_object()) throw std::runtime_error(std::string("The member ") + name + " is not an object.");
        return member;
    }
    // The member's text, empty when none.
    static std::string Text(const nlohmann::json& parent, const char* name) {
        const nlohmann::json* member = Find(parent, name);
        if (!member) return {};
        if (!member->is_string()) throw std::runtime_error(std::string("The member ") + name + " is not a text.");
        return member->get<std::string>();
    }
    // Any JSON value; null when none.
    static nlohmann::json Value(const nlohmann::json& parent, const char* name) {
        const nlohmann::json* member = Find(parent, name);
        return member ? *member : nlohmann::json();
    }

private:
    static const nlohmann::json* Find(const nlohmann::json& parent, const char* name) {
        if (!parent.is_object()) throw std::runtime_error(std::string("The value holding ") + name + " is not an object.");
        auto it = parent.find(name);
        return it == parent.end() || it->is_null() ? nullptr : &*it;
    }
};
