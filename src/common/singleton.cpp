/*
 * Turns a type_info name into an unqualified class name by way of the C++ ABI's demangler.
 */
#include "common/singleton.hpp"

#include <cxxabi.h>

#include <cstdlib>

namespace detail {

std::string ShortTypeName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled) ? demangled : type.name();
    // The demangler allocates with malloc, so its buffer is freed here, after `name` has copied
    // it; free accepts null.
    std::free(demangled);
    auto colon = name.rfind("::");
    if (colon != std::string::npos) name = name.substr(colon + 2);
    return name;
}

}  // namespace detail
