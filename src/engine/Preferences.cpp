#include "engine/Preferences.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <limits>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/DataFolder.h"
#include "engine/JsonNumbers.h"
#include "engine/Log.h"

namespace engine {
namespace fs = std::filesystem;

Preferences::Preferences(std::string filePath) : m_path(std::move(filePath)) { Load(); }

void Preferences::Load() {
    std::error_code ec;
    if (m_path.empty() || !fs::exists(m_path, ec)) return;
    std::ifstream in(m_path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    try {
        auto j = nlohmann::json::parse(ss.str());
        if (!j.is_object()) throw std::runtime_error("not an object");
        for (auto& [k, v] : j.items()) {
            if (!v.is_object() || !v.contains("t") || !v.contains("v")) throw std::runtime_error("bad entry " + k);
            const std::string t = v["t"].get<std::string>();
            const auto& value = v["v"];
            if (t == "i") {
                // Whole numbers of the int range only: a wider one would not survive the conversion.
                auto n = JsonWholeNumber(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
                if (!n) throw std::runtime_error("bad integer " + k);
                m_values[k] = static_cast<int>(*n);
            } else if (t == "f") {
                auto f = JsonFloat(value);
                if (!f) throw std::runtime_error("bad number " + k);
                m_values[k] = *f;
            } else if (t == "s")
                m_values[k] = v["v"].get<std::string>();
            else
                throw std::runtime_error("bad type of " + k);
        }
    } catch (const std::exception& e) {
        m_values.clear();
        const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
        m_setAside = m_path + ".corrupt-" + std::to_string(stamp);
        fs::rename(m_path, m_setAside, ec);
        LogError("preference store " + m_path + " is corrupt (" + e.what() + "); set aside as " + m_setAside);
    }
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

void Preferences::SetInt(const std::string& key, int value) { m_values[key] = value; }
void Preferences::SetFloat(const std::string& key, float value) { m_values[key] = value; }
void Preferences::SetString(const std::string& key, const std::string& value) { m_values[key] = value; }
void Preferences::DeleteKey(const std::string& key) { m_values.erase(key); }
void Preferences::DeleteAll() { m_values.clear(); }

bool Preferences::Save() {
    if (m_path.empty()) return true;
    nlohmann::json j = nlohmann::json::object();
    for (auto& [k, v] : m_values) {
        if (auto* i = std::get_if<int>(&v))
            j[k] = {{"t", "i"}, {"v", *i}};
        else if (auto* f = std::get_if<float>(&v))
            j[k] = {{"t", "f"}, {"v", *f}};
        else
            j[k] = {{"t", "s"}, {"v", std::get<std::string>(v)}};
    }
    // The store holds account and server secrets: readable by the user only.
    return WriteFileAtomic(m_path, j.dump(1), true);
}

}  // namespace engine
