#pragma once
// The client's version: the binary version fixed at build time (3.1.0) and the data version kept in the
// built-in text resource "DataVersion"; the full version "3.1.0.<data>" is what the client sends to servers.
#include <string>

namespace game {

class VersionManager {
public:
    static constexpr int binMajor = 3, binMinor = 1, binPatch = 0;

    // Made on first use: reads "DataVersion" (a decimal integer; anything else is logged and read as 0).
    static VersionManager& instance();
    // Drops the instance, so that the next use reads the resource again (a new engine).
    static void ResetInstance();

    int major() const { return binMajor; }
    int minor() const { return binMinor; }
    int patch() const { return binPatch; }
    int data() const { return m_dataVersion; }

    static std::string binaryVersion();
    static std::string binaryVersionNoPatch();
    std::string fullVersion() const { return GetFullVersion(m_dataVersion); }
    static std::string GetFullVersion(int dataVersion);

    // A dotted version of two to four components; false with 0, 0, 0 otherwise.
    static bool TryParse(const std::string* versionStr, int& major, int& minor, int& patch);
    static int CompareTo(int v1Major, int v1Minor, int v1Patch, int v2Major, int v2Minor, int v2Patch);
    int CompareTo(int vMajor, int vMinor, int vPatch) const;
    // The sign of the client's version against a server's (null: data version 0).
    int CompareToServerVersion(const std::string* serverVersion) const;

private:
    VersionManager();
    int m_dataVersion = 0;
};

}  // namespace game
