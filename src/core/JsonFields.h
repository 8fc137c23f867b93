#pragma once
// Reading the fields of a record that came from outside (a server reply, a downloaded file): a key holding a
// value of another kind, or a number out of the field's range, is logged as "<record> field <key> ignored: ..."
// and leaves the field at its default; an absent key or a null leaves it quietly.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace game::json_fields {

void Read(const nlohmann::json& j, const char* record, const char* key, std::optional<std::string>& out);
void Read(const nlohmann::json& j, const char* record, const char* key, int32_t& out);
void Read(const nlohmann::json& j, const char* record, const char* key, int64_t& out);
void Read(const nlohmann::json& j, const char* record, const char* key, bool& out);
// The object under the key, or none (a value of another kind is logged as above).
const nlohmann::json* Object(const nlohmann::json& j, const char* record, const char* key);

}  // namespace game::json_fields
