#pragma once

#include <string>
#include <typeinfo>

namespace engine {

// Readable C++ type name for log lines ("Lumo::CvDetectionManager").
std::string TypeName(const std::type_info& type);

template <class T>
std::string TypeName(const T& value) {
    return TypeName(typeid(value));
}

}  // namespace engine
