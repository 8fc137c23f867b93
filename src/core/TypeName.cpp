/*
 * Turns the compiler's mangled type name into a readable one, and falls back to the raw name when
 * demangling fails.
 */
#include "core/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace game {

std::string DemangledName(const std::type_info& info) {
    int status = 0;
    // The demangled buffer comes from malloc, hence std::free.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(info.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(info.name());
}

}  // namespace game
