#pragma once
// Readable type names ("game::PlayerManager") for log lines and object names.
#include <string>
#include <typeinfo>

namespace game {

std::string DemangledName(const std::type_info& info);

template <typename T>
std::string TypeName() {
    return DemangledName(typeid(T));
}

}  // namespace game
