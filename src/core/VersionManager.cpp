/*
 * Supplies the client's version and orders it against others. A single object, made on first use,
 * reads the data number from a text resource, while the three binary numbers are compile-time
 * constants. A server's version is compared by its shape: a plain integer goes against the data
 * number, a dotted text is parsed and goes against the binary numbers.
 */
#include "core/VersionManager.h"

#include "core/NumberText.h"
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

// A whole decimal 32-bit integer with optional surrounding white space and a leading sign ("-" only where
// negative numbers are allowed).
std::optional<int> ReadInt32(const std::string& text, bool allowMinus = true) {
    const std::string_view t = TrimWhite(text);
    // The sign is tested after trimming, so " -1" is refused as well as "-1".
    if (!allowMinus && !t.empty() && t.front() == '-') return std::nullopt;
    return ParseIntText(t);
}

int Sign(int a, int b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

VersionManager::VersionManager() {
    auto text = engine::Engine::Current().resources().LoadText("DataVersion");
    // A missing resource and an unparsable text both leave v empty, so either is logged and gives
    // 0.
    const auto v = text ? ReadInt32(*text) : std::nullopt;
    if (!v) engine::LogError("The resource DataVersion does not hold a decimal integer; the data version is 0.");
    m_dataVersion = v.value_or(0);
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
    // The third slot starts at -1, so "3.1" gives patch -1 and ranks below 3.1.0; a fourth
    // component must parse but is then dropped.
    int v[4] = {0, 0, -1, 0};
    for (size_t i = 0; i < parts.size(); ++i) {
        const auto part = ReadInt32(parts[i], false);
        if (!part) return false;
        v[i] = *part;
    }
    // Set only once every part has parsed, so a failure halfway leaves the zeros.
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
    if (!serverVersion) return Sign(m_dataVersion, 0);
    // Tried before the dotted form, since a lone number such as "12" has one part and TryParse
    // would reject it.
    if (const auto asInt = ReadInt32(*serverVersion)) return Sign(m_dataVersion, *asInt);
    int ma, mi, pa;
    if (!TryParse(serverVersion, ma, mi, pa)) return -1;
    return CompareTo(ma, mi, pa);
}

}  // namespace game
