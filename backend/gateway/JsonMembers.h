#pragma once

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

// Reading members of reply objects by name: absent and null are none; a member of the wrong
// kind throws std::runtime_error naming it.
class JsonMembers {
public:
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
