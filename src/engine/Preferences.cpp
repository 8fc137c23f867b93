#include "engine/Preferences.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstring>
#include <limits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/DataFolder.h"
#include "engine/JsonNumbers.h"
#include "engine/Log.h"

namespace engine {
namespace fs = std::filesystem;

Preferences::Preferences(std::string filePath) : m_path(std::move(filePath)) { Load(); }

namespace {

// One stored entry as its value, or the reason it cannot be read.
std::variant<Preferences::Value, std::string> ReadEntry(const nlohmann::json& v) {
    if (!v.is_object() || !v.contains("t") || !v.contains("v") || !v["t"].is_string()) return std::string("bad entry");
    const std::string t = v["t"].get<std::string>();
    const auto& value = v["v"];
    if (t == "i") {
        // Whole numbers of the int range only: a wider one would not survive the conversion.
        auto n = JsonWholeNumber(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        if (!n) return std::string("bad integer");
        return Preferences::Value(static_cast<int>(*n));
    }
    if (t == "f") {
        auto f = JsonFloat(value);
        if (!f) return std::string("bad number");
        return Preferences::Value(*f);
    }
    if (t == "s") {
        if (!value.is_string()) return std::string("bad text");
        return Preferences::Value(value.get<std::string>());
    }
    return std::string("bad type");
}

// The same type and value, floats to the bit (-0 and 0 are stored differently).
bool Same(const Preferences::Value& a, const Preferences::Value& b) {
    if (a.index() != b.index()) return false;
    if (auto* f = std::get_if<float>(&a)) return std::memcmp(f, &std::get<float>(b), sizeof(float)) == 0;
    return a == b;
}

}  // namespace

void Preferences::Load() {
    std::error_code ec;
    if (m_path.empty() || !fs::exists(m_path, ec)) return;
    std::ifstream in(m_path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    nlohmann::json j = nlohmann::json::parse(ss.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        SetAside(j.is_discarded() ? "it does not parse" : "not an object", true);
        return;
    }
    // The entries that read are kept; each one that does not is logged and dropped.
    std::vector<std::string> dropped;
    for (auto& [k, v] : j.items()) {
        auto entry = ReadEntry(v);
        if (auto* value = std::get_if<Value>(&entry)) {
            m_values[k] = std::move(*value);
        } else {
            LogError("preference store " + m_path + ": entry " + nlohmann::json(k).dump() + " is corrupt (" +
                     std::get<std::string>(entry) + "); dropped");
            dropped.push_back(k);
        }
    }
    if (!dropped.empty()) SetAside(std::to_string(dropped.size()) + " corrupt entries dropped", false);
}

void Preferences::SetAside(const std::string& reason, bool move) {
    std::error_code ec;
    const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    const std::string aside = m_path + ".corrupt-" + std::to_string(stamp);
    // A store with nothing readable moves aside whole; one with readable entries is copied, so the original
    // stays beside the store that the next save writes.
    if (move)
        fs::rename(m_path, aside, ec);
    else
        fs::copy_file(m_path, aside, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        // Saving would write over the only copy of what could not be read.
        m_keepOriginal = true;
        LogError("preference store " + m_path + " is corrupt (" + reason + ") and cannot be set aside (" +
                 ec.message() + "); it is not saved over this run");
        return;
    }
    m_setAside = aside;
    LogError("preference store " + m_path + " is corrupt (" + reason + "); set aside as " + m_setAside);
}

std::optional<std::string> Preferences::Override(const std::string& key) const {
    auto it = m_overrides.find(key);
    if (it == m_overrides.end()) return std::nullopt;
    return it->second;
}

bool Preferences::HasKey(const std::string& key) const { return m_overrides.count(key) || m_values.count(key); }

int Preferences::GetInt(const std::string& key, int def) const {
    if (auto o = Override(key)) {
        try {
            return std::stoi(*o);
        } catch (...) {
            return def;
        }
    }
    auto it = m_values.find(key);
    if (it == m_values.end()) return def;
    if (auto* v = std::get_if<int>(&it->second)) return *v;
    return def;
}

float Preferences::GetFloat(const std::string& key, float def) const {
    if (auto o = Override(key)) {
        try {
            return std::stof(*o);
        } catch (...) {
            return def;
        }
    }
    auto it = m_values.find(key);
    if (it == m_values.end()) return def;
    if (auto* v = std::get_if<float>(&it->second)) return *v;
    return def;
}

std::string Preferences::GetString(const std::string& key, const std::string& def) const {
    if (auto o = Override(key)) return *o;
    auto it = m_values.find(key);
    if (it == m_values.end()) return def;
    if (auto* v = std::get_if<std::string>(&it->second)) return *v;
    return def;
}

void Preferences::Put(const std::string& key, Value value) {
    auto [at, added] = m_values.try_emplace(key, value);
    if (!added && Same(at->second, value)) return;  // the store's text stands
    at->second = std::move(value);
    m_text.reset();
}

void Preferences::SetInt(const std::string& key, int value) { Put(key, value); }
void Preferences::SetFloat(const std::string& key, float value) { Put(key, value); }
void Preferences::SetString(const std::string& key, const std::string& value) { Put(key, value); }
void Preferences::DeleteKey(const std::string& key) {
    if (m_values.erase(key)) m_text.reset();
}
void Preferences::DeleteAll() {
    m_values.clear();
    m_text.reset();
}

bool Preferences::Save() {
    if (m_path.empty()) return true;
    if (m_keepOriginal) {
        LogError("preference store " + m_path + " not saved: its unreadable original could not be set aside");
        return false;
    }
    if (!m_text) {  // the values changed since the text was last made
        nlohmann::json j = nlohmann::json::object();
        for (auto& [k, v] : m_values) {
            if (auto* i = std::get_if<int>(&v))
                j[k] = {{"t", "i"}, {"v", *i}};
            else if (auto* f = std::get_if<float>(&v))
                j[k] = {{"t", "f"}, {"v", *f}};
            else
                j[k] = {{"t", "s"}, {"v", std::get<std::string>(v)}};
        }
        m_text = j.dump(1);
    }
    const std::string& text = *m_text;
    // The session saves after every change, and at start after settings that did not change: a store that
    // holds these very bytes already is left as it is.
    if (std::ifstream in{m_path, std::ios::binary}) {
        std::string stored(text.size() + 1, '\0');
        in.read(stored.data(), static_cast<std::streamsize>(stored.size()));
        if (static_cast<size_t>(in.gcount()) == text.size() && stored.compare(0, text.size(), text) == 0) return true;
    }
    return WriteFileAtomic(m_path, text, FileAccess::OwnerOnly);
}

}  // namespace engine
