/*
 * Copies single fields of a JSON record into typed variables. Each reader asks Present for the
 * value, checks its kind and only then assigns, so a rejected or absent field leaves the caller's
 * variable as it was. Callers therefore set their defaults before reading.
 */
#include "core/JsonFields.h"

#include <limits>

#include <nlohmann/json.hpp>

#include "engine/Log.h"

namespace game::json_fields {

namespace {

// A missing key, a null value and a j that is no object all give a null pointer, which the readers
// pass over without a log line. The result points into j and must not outlive it.
const nlohmann::json* Present(const nlohmann::json& j, const char* key) {
    if (!j.is_object()) return nullptr;
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return nullptr;
    return &*it;
}

void Ignored(const char* record, const char* key, const char* why) {
    engine::LogWarning(std::string(record) + " field " + key + " ignored: " + why);
}

template <typename T>
void ReadInteger(const nlohmann::json& j, const char* record, const char* key, T& out) {
    const auto* v = Present(j, key);
    if (!v) return;
    // A number written as 5.0 is a float to the JSON library and is refused here.
    if (!v->is_number_integer()) return Ignored(record, key, "not an integer");
    // Unsigned values are tested before the conversion to int64_t, where 2^64 - 1 would turn into
    // -1 and pass the range test below.
    if (v->is_number_unsigned() && v->get<uint64_t>() > uint64_t(std::numeric_limits<T>::max()))
        return Ignored(record, key, "out of range");
    const auto n = v->get<int64_t>();
    if (n < int64_t(std::numeric_limits<T>::min()) || n > int64_t(std::numeric_limits<T>::max()))
        return Ignored(record, key, "out of range");
    out = T(n);
}

}  // namespace

void Read(const nlohmann::json& j, const char* record, const char* key, std::optional<std::string>& out) {
    const auto* v = Present(j, key);
    if (!v) return;
    if (!v->is_string()) return Ignored(record, key, "not a text");
    out = v->get<std::string>();
}

void Read(const nlohmann::json& j, const char* record, const char* key, int32_t& out) { ReadInteger(j, record, key, out); }
void Read(const nlohmann::json& j, const char* record, const char* key, int64_t& out) { ReadInteger(j, record, key, out); }

void Read(const nlohmann::json& j, const char* record, const char* key, bool& out) {
    const auto* v = Present(j, key);
    if (!v) return;
    if (!v->is_boolean()) return Ignored(record, key, "not a boolean");
    out = v->get<bool>();
}

const nlohmann::json* Object(const nlohmann::json& j, const char* record, const char* key) {
    const auto* v = Present(j, key);
    if (!v) return nullptr;
    if (!v->is_object()) {
        Ignored(record, key, "not an object");
        return nullptr;
    }
    return v;
}

}  // namespace game::json_fields
