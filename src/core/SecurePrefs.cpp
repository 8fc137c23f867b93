/*
 * Turns integers and timed id lists into tagged bytes and keeps them enciphered in the
 * preferences. A codec's Write builds the bytes, and Store encodes them as Base64, enciphers that
 * text and saves it. Load undoes these steps in reverse order, and the codec's Read then accepts
 * only the exact tag and length.
 */
#include "core/SecurePrefs.h"

#include <cmath>
#include <cstring>

#include "core/StringCipher.h"
#include "engine/Base64.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace game {

namespace {

// Magic and tags are part of the stored form: after a change, values saved earlier read back as
// the default.
constexpr char kMagic[4] = {'G', 'S', 'V', '1'};
constexpr char kTagInt = 'I';
constexpr char kTagTimedIds = 'P';

// Low byte first, whatever the machine's byte order: 258 is written as the bytes 2, 1, 0, 0.
void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xff);
}
// Does not check bounds, so callers verify the length first. The uint8_t cast keeps a negative
// char from spreading its sign into the higher bytes.
uint32_t GetU32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(s[at + i])) << (8 * i);
    return v;
}
void PutF64(std::string& out, double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    for (int i = 0; i < 8; ++i) out += char((bits >> (8 * i)) & 0xff);
}
double GetF64(const std::string& s, size_t at) {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= uint64_t(uint8_t(s[at + i])) << (8 * i);
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}
std::string Header(char tag) { return std::string(kMagic, 4) + tag; }
bool HasHeader(const std::string& b, char tag) { return b.size() >= 5 && b.compare(0, 4, kMagic, 4) == 0 && b[4] == tag; }

}  // namespace

std::string SecurePrefsCodec<int32_t>::Write(int32_t v) {
    std::string out = Header(kTagInt);
    PutU32(out, uint32_t(v));
    return out;
}

std::optional<int32_t> SecurePrefsCodec<int32_t>::Read(const std::string& b) {
    // Nine bytes are four of magic, one of tag and four of value.
    if (!HasHeader(b, kTagInt) || b.size() != 9) return std::nullopt;
    return int32_t(GetU32(b, 5));
}

std::string SecurePrefsCodec<TimedIdList>::Write(const TimedIdList& v) {
    std::string out = Header(kTagTimedIds);
    PutU32(out, uint32_t(v.size()));
    for (auto& [id, ms] : v) {
        PutU32(out, uint32_t(id));
        PutF64(out, ms);
    }
    return out;
}

std::optional<TimedIdList> SecurePrefsCodec<TimedIdList>::Read(const std::string& b) {
    if (!HasHeader(b, kTagTimedIds) || b.size() < 9) return std::nullopt;
    const uint64_t n = GetU32(b, 5);
    // Each entry takes 12 bytes, so two entries need 9 + 24 = 33. The 64-bit n keeps the product
    // from wrapping, and testing before reserve means a false count allocates nothing.
    if (b.size() != 9 + n * 12) return std::nullopt;
    TimedIdList out;
    out.reserve(size_t(n));
    for (uint64_t i = 0; i < n; ++i) {
        const size_t at = size_t(9 + i * 12);
        const double ms = GetF64(b, at + 4);
        // One infinite or NaN time discards the whole list, not just its entry.
        if (!std::isfinite(ms)) return std::nullopt;
        out.emplace_back(int32_t(GetU32(b, at)), ms);
    }
    return out;
}

void Utilities::secure_prefs::Store(const std::string& bytes, const std::string& key, const std::string& passPhrase) {
    // Enciphering comes before the preferences are touched, so an exception here leaves the old
    // value in place.
    const std::string text = Utils::StringCipher::Encrypt(engine::Base64Encode(bytes), passPhrase);
    auto& prefs = engine::Engine::Current().prefs();
    prefs.SetString(key, text);
    prefs.Save();
}

std::optional<std::string> Utilities::secure_prefs::Load(const std::string& key, const std::string& passPhrase, bool& absent) {
    const std::string text = engine::Engine::Current().prefs().GetString(key, "");
    absent = text.empty();
    if (absent) return std::nullopt;
    try {
        return engine::Base64Decode(Utils::StringCipher::Decrypt(text, passPhrase));
    } catch (const std::exception&) {
        // absent is already false here, which makes the caller warn rather than return the default
        // quietly.
        return std::nullopt;
    }
}

void Utilities::secure_prefs::WarnUnreadable() { engine::LogWarning("Error occurred when deserializing features."); }

}  // namespace game
