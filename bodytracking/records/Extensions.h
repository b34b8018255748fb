#pragma once

#include <array>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace Lumo {

// Declared values of an enumeration in declaration order; specialise next to the enumeration:
//   template <> struct EnumValues<Foo> { static constexpr std::array values{Foo::A, Foo::B}; };
template <class E>
struct EnumValues;

struct Extensions {
    // The next declared value, wrapping from the last to the first; an undeclared value gives the
    // first. A type that is not an enumeration throws std::invalid_argument.
    template <class T>
    static T Next(T src) {
        if constexpr (!std::is_enum_v<T>) {
            throw std::invalid_argument("Argument " + std::string(typeid(T).name()) + " is not an Enum");
        } else {
            const auto& values = EnumValues<T>::values;
            for (std::size_t i = 0; i < values.size(); ++i)
                if (values[i] == src) return values[(i + 1) % values.size()];
            return values[0];
        }
    }
};

}  // namespace Lumo
