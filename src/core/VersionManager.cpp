#include "core/VersionManager.h"

#include "core/TextSplit.h"

#include <cctype>
#include <climits>
#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace game {

namespace {

std::unique_ptr<VersionManager>& Slot() {
    static std::unique_ptr<VersionManager> s_instance;
    return s_instance;
}

std::string TrimWs(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(uint8_t(s[a]))) ++a;
    while (b > a && std::isspace(uint8_t(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

// A whole decimal 32-bit integer with optional surrounding white space and a leading sign.
bool ParseInt32(const std::string& text, long long& out, bool allowMinus = true) {
    std::string t = TrimWs(text);
    if (t.empty()) return false;
    size_t i = 0;
    bool neg = false;
    if (t[0] == '+' || t[0] == '-') {
        if (t[0] == '-' && !allowMinus) return false;
        neg = t[0] == '-';
        i = 1;
    }
    if (i >= t.size()) return false;
    long long v = 0;
    for (; i < t.size(); ++i) {
        if (!std::isdigit(uint8_t(t[i]))) return false;
        v = v * 10 + (t[i] - '0');
        if (v > 2147483648LL) return false;
    }
    v = neg ? -v : v;
    if (v > INT_MAX || v < INT_MIN) return false;
    out = v;
    return true;
}

int Sign(int a, int b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

VersionManager::VersionManager() {
    auto text = engine::Engine::Current().resources().LoadText("DataVersion");
    long long v = 0;
    if (!text || !ParseInt32(*text, v)) {
        engine::LogError("The resource DataVersion does not hold a decimal integer; the data version is 0.");
        v = 0;
    }
    m_dataVersion = int(v);
}

VersionManager& VersionManager::instance() {
    auto& s = Slot();
    if (!s) s.reset(new VersionManager());
    return *s;
}

void VersionManager::ResetInstance() { Slot().reset(); }

std::string VersionManager::binaryVersion() {
    return std::to_string(binMajor) + "." + std::to_string(binMinor) + "." + std::to_string(binPatch);
}
std::string VersionManager::binaryVersionNoPatch() { return std::to_string(binMajor) + "." + std::to_string(binMinor); }
std::string VersionManager::GetFullVersion(int dataVersion) { return binaryVersion() + "." + std::to_string(dataVersion); }

bool VersionManager::TryParse(const std::string* versionStr, int& major, int& minor, int& patch) {
    major = minor = patch = 0;
    if (!versionStr) return false;
    const std::vector<std::string> parts = SplitTextCopies(*versionStr, ".");
    if (parts.size() < 2 || parts.size() > 4) return false;
    long long v[4] = {0, 0, -1, 0};
    for (size_t i = 0; i < parts.size(); ++i) {
        if (!ParseInt32(parts[i], v[i], false)) return false;
    }
    major = int(v[0]);
    minor = int(v[1]);
    patch = int(v[2]);
    return true;
}

int VersionManager::CompareTo(int a1, int b1, int c1, int a2, int b2, int c2) {
    if (a1 != a2) return Sign(a1, a2);
    if (b1 != b2) return Sign(b1, b2);
    return Sign(c1, c2);
}

int VersionManager::CompareTo(int vMajor, int vMinor, int vPatch) const {
    return CompareTo(binMajor, binMinor, binPatch, vMajor, vMinor, vPatch);
}

int VersionManager::CompareToServerVersion(const std::string* serverVersion) const {
    long long asInt = 0;
    if (!serverVersion) return Sign(m_dataVersion, 0);
    if (ParseInt32(*serverVersion, asInt)) return Sign(m_dataVersion, int(asInt));
    int ma, mi, pa;
    if (!TryParse(serverVersion, ma, mi, pa)) return -1;
    return CompareTo(ma, mi, pa);
}

}  // namespace game
