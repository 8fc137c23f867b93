#pragma once
// Values stored enciphered in the preferences, in a strictly typed binary form.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace game {

// The list of (perk id, expiry in milliseconds since 1970) pairs the perk holder keeps enciphered.
using TimedIdList = std::vector<std::pair<int32_t, double>>;

// The strictly typed binary form of the values kept enciphered in the preferences. Each value starts with a
// magic word and a type tag, so a value of another type (or a foreign byte form) reads back as that type's
// default. No general object reader is involved.
template <typename T>
struct SecurePrefsCodec;

template <>
struct SecurePrefsCodec<int32_t> {
    using Result = int32_t;
    static Result Default() { return 0; }
    static std::string Write(int32_t v);
    static std::optional<int32_t> Read(const std::string& bytes);
};

template <>
struct SecurePrefsCodec<TimedIdList> {
    using Result = std::optional<TimedIdList>;
    static Result Default() { return std::nullopt; }
    static std::string Write(const TimedIdList& v);
    static std::optional<TimedIdList> Read(const std::string& bytes);
};

namespace Utilities {

// The enciphered text under a key, and the warning of an unreadable one.
namespace secure_prefs {
void Store(const std::string& bytes, const std::string& key, const std::string& passPhrase);
std::optional<std::string> Load(const std::string& key, const std::string& passPhrase, bool& absent);
void WarnUnreadable();
}  // namespace secure_prefs

// Stores the value enciphered under the key (saved at once); raises on failure, storing nothing.
template <typename T>
void SecureSerializeToPrefs(const T& root, const std::string& playerPrefsTag, const std::string& passPhrase) {
    secure_prefs::Store(SecurePrefsCodec<T>::Write(root), playerPrefsTag, passPhrase);
}

// Reads it back; never raises: an absent key gives the default quietly, anything wrong gives the default
// and the warning "Error occurred when deserializing features.".
template <typename T>
typename SecurePrefsCodec<T>::Result SecureDeserializeFromPrefs(const std::string& playerPrefsTag,
                                                                const std::string& passPhrase) {
    bool absent = false;
    auto bytes = secure_prefs::Load(playerPrefsTag, passPhrase, absent);
    if (absent) return SecurePrefsCodec<T>::Default();
    if (bytes) {
        if (auto v = SecurePrefsCodec<T>::Read(*bytes)) return *v;
    }
    secure_prefs::WarnUnreadable();
    return SecurePrefsCodec<T>::Default();
}

}  // namespace Utilities

// A cloud key-value store that this build leaves empty.
class iCloudKVStore {
public:
    static void Synchronize() {}
    static void SetString(const std::string&, const std::string&) {}
    static std::optional<std::string> GetString(const std::string&) { return std::nullopt; }
};

}  // namespace game
