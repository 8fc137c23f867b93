/*
 * Checks text encryption, the OpenSSL loading behind it and the preferences store built on top. A
 * phrase and a text go through Encrypt to a Base64 string that carries its own salt and iv, so
 * Decrypt needs just that string and the phrase. The preferences helpers serialize a typed value,
 * encipher it and store it under a key, and on reading turn a failure into a default value and a
 * logged warning. One test swaps out the process-wide OpenSSL table and has to put it back before
 * it ends.
 */
#include "core/StringCipher.h"

#include <gtest/gtest.h>

#include "core/Guid.h"
#include "core/SecurePrefs.h"
#include "engine/Base64.h"
#include "engine/Log.h"
#include "engine/OpenSslLibrary.h"
#include "support/GameFixture.h"

using game::Utils::StringCipher;
using game::Utils::StringCipherError;

namespace {

// Gives 32 consecutive byte values beginning at from, the length used here for both salt and iv.
// Bytes(100) runs up to 131, which is negative where char is signed but is still the same byte.
std::string Bytes(int from) {
    std::string s;
    for (int i = 0; i < 32; ++i) s += char(from + i);
    return s;
}

// Computed by tools/crypto/rijndael256_vector.py, a separate implementation of the block cipher written from its
// definition (salt bytes 0..31, iv bytes 100..131).
TEST(StringCipherTest, MatchesTheIndependentlyComputedVector) {
    struct Row {
        const char* phrase;
        const char* plain;
        const char* expected;
    } rows[] = {
        {"pass phrase \u00fc", "Hello, \u4e16\u754c! \U0001F30D this text is longer than one block", "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh9kZWZnaGlqa2xtbm9wcXJzdHV2d3h5ent8fX5/gIGCg2adMbaRnDo4BHVmwpOBjuBWwWtDRrWs9HX5gN4c6VhmZCBpQY1/ckdaXlchBY5VpmJOLZDl85vE3we8LXpf3xQ="},
        {"pw", "", "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh9kZWZnaGlqa2xtbm9wcXJzdHV2d3h5ent8fX5/gIGCg1urNrYqU2Y7cglw+1mA4sNwtoeHgBOLdKaSDFKhMWsT"},
    };
    for (auto& r : rows) {
        // EncryptWith takes the salt and iv from the caller, which makes the result repeatable;
        // Encrypt draws fresh ones and could not be compared with a fixed string.
        EXPECT_EQ(StringCipher::EncryptWith(r.plain, r.phrase, Bytes(0), Bytes(100)), r.expected);
        EXPECT_EQ(StringCipher::Decrypt(r.expected, r.phrase), r.plain);
    }
}

TEST(StringCipherTest, RoundTripsAndLayout) {
    for (std::string t : {std::string(""), std::string("ascii text"), std::string("\U0001F600 outside the BMP")}) {
        EXPECT_EQ(StringCipher::Decrypt(StringCipher::Encrypt(t, "p"), "p"), t);
    }
    // two encipherings differ (fresh salt and iv)
    EXPECT_NE(StringCipher::Encrypt("same", "p"), StringCipher::Encrypt("same", "p"));
    // Measures the decoded bytes, not the Base64 characters.
    auto len = [](const std::string& plain) { return engine::Base64Decode(StringCipher::Encrypt(plain, "p"))->size(); };
    // These are Base64 characters: 96 bytes make 32 groups of three, and each group becomes four
    // characters, hence 128.
    EXPECT_EQ(StringCipher::Encrypt("", "p").size(), 128u);
    // 32 bytes of salt, 32 of iv and one 32-byte block, since even an empty text is padded to a
    // whole block.
    EXPECT_EQ(len(""), 96u);
    EXPECT_EQ(len(std::string(31, 'a')), 96u);
    // Padding adds at least one byte. 31 bytes plus one still fill a single block, but 32 need a
    // second: 64 + 64 = 128 bytes.
    EXPECT_EQ(len(std::string(32, 'a')), 128u);
    EXPECT_EQ(StringCipher::Generate256BitsOfRandomEntropy().size(), 32u);
}

TEST(StringCipherTest, BadInputRaises) {
    const std::string good = StringCipher::Encrypt("secret value", "right");
    EXPECT_THROW(StringCipher::Decrypt("not base64!", "right"), StringCipherError);
    // 64 bytes are just the salt and iv with no enciphered block after them.
    EXPECT_THROW(StringCipher::Decrypt(engine::Base64Encode(std::string(64, 'x')), "right"), StringCipherError);
    // 100 bytes leave 36 after the salt and iv, which is not a whole number of 32-byte blocks.
    EXPECT_THROW(StringCipher::Decrypt(engine::Base64Encode(std::string(100, 'x')), "right"), StringCipherError);
    // a wrong phrase: a padding failure, or (rarely) a text that is not the plain text
    try {
        EXPECT_NE(StringCipher::Decrypt(good, "wrong"), "secret value");
    } catch (const StringCipherError&) {
    }
}

// OpenSSL is opened on first use; without it every road that needs it says so instead of failing otherwise.
TEST(StringCipherTest, WithoutOpenSslEachRoadSaysSo) {
    // Enciphered while OpenSSL is still there, since Encrypt fails once the table is taken away.
    const std::string good = StringCipher::Encrypt("secret value", "right");
    // Exchange installs null and hands back the previous table, kept for the restore below. The
    // checks in between are EXPECT and not ASSERT, so a failed one doesn't return early and leave
    // later tests without OpenSSL.
    const engine::OpenSslLibrary* table = engine::OpenSslLibrary::Exchange(nullptr);
    // True for a StringCipherError with exactly this message. A road that returns normally gives
    // false, and an exception of another type escapes and fails the test.
    auto saysSo = [](const auto& road) {
        try {
            road();
        } catch (const StringCipherError& e) {
            return std::string(e.what()) == "OpenSSL cannot be loaded";
        }
        return false;
    };
    EXPECT_TRUE(saysSo([&] { StringCipher::Decrypt(good, "right"); }));
    EXPECT_TRUE(saysSo([] { StringCipher::Encrypt("text", "p"); }));
    EXPECT_TRUE(saysSo([] { StringCipher::EncryptWith("text", "p", Bytes(0), Bytes(100)); }));
    EXPECT_TRUE(saysSo([] { StringCipher::Generate256BitsOfRandomEntropy(); }));
    EXPECT_THROW(game::Md5UpperHex("abc"), engine::OpenSslUnavailable);
    // A new identifier takes the system's random source instead: still a version-4 identifier, and fresh.
    const std::string id = game::NewGuid();
    // 32 hexadecimal digits and four hyphens. In the 8-4-4-4-12 grouping the version digit is at
    // 8+1+4+1 = 14, and the variant digit, one of 8, 9, a or b, at 14+4+1 = 19.
    EXPECT_EQ(id.size(), 36u);
    EXPECT_EQ(id[14], '4');
    EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;
    EXPECT_NE(game::NewGuid(), id);
    engine::OpenSslLibrary::Exchange(table);
    EXPECT_EQ(StringCipher::Decrypt(good, "right"), "secret value");
    EXPECT_EQ(game::Md5UpperHex("abc"), "900150983CD24FB0D6963F7D28E17F72");
}

class SecurePrefsTest : public testsupport::GameTest {};

TEST_F(SecurePrefsTest, TypedValuesRoundTrip) {
    game::Utilities::SecureSerializeToPrefs<int32_t>(-123456, "PlayerLifeScore", "pwd");
    EXPECT_EQ(game::Utilities::SecureDeserializeFromPrefs<int32_t>("PlayerLifeScore", "pwd"), -123456);
    // Covers a fraction, zeros and a negative id, so a loss of sign or precision would show in the
    // comparison.
    game::TimedIdList list{{0, 1790000000000.5}, {12, 0}, {-1, 42}};
    game::Utilities::SecureSerializeToPrefs(list, "AllFeatures", "pwd");
    auto back = game::Utilities::SecureDeserializeFromPrefs<game::TimedIdList>("AllFeatures", "pwd");
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, list);
    // stored enciphered: the value is not readable in the store
    EXPECT_EQ(eng().prefs().GetString("PlayerLifeScore").find("123456"), std::string::npos);
}

TEST_F(SecurePrefsTest, DamagedOrForeignValuesGiveTheDefaultWithAWarning) {
    auto& prefs = eng().prefs();
    game::Utilities::SecureSerializeToPrefs<int32_t>(77, "Score", "pwd");
    const std::string stored = prefs.GetString("Score");
    std::string tampered = stored;
    // Base64 character 100 opens group 25 and so alters byte 75, which lies past the 64 bytes of
    // salt and iv, inside the enciphered part. The choice of letter guarantees a real change and
    // keeps the string valid Base64.
    tampered[100] = tampered[100] == 'A' ? 'B' : 'A';
    game::Utilities::SecureSerializeToPrefs(game::TimedIdList{{1, 2}}, "List", "pwd");
    // All rows are filled in before the loop runs, so the stored list is read here before any row
    // overwrites its key.
    struct Row {
        std::string key, value, phrase;
        bool listType;
    } rows[] = {
        {"Score", tampered, "pwd", false},
        {"Score", stored, "other password", false},
        {"Score", "garbage", "pwd", false},
        {"Score", prefs.GetString("List"), "pwd", false},  // a list read as an integer
        {"List", stored, "pwd", true},                      // an integer read as a list
        {"List", game::Utils::StringCipher::Encrypt("not base64 inside", "pwd"), "pwd", true},
        {"List", game::Utils::StringCipher::Encrypt(engine::Base64Encode("GSV1P\xff\xff\xff\x7f"), "pwd"), "pwd", true},
    };
    for (auto& r : rows) {
        prefs.SetString(r.key, r.value);
        // A new capture for each row, so a warning from an earlier row can't satisfy this one.
        engine::LogCapture log;
        if (r.listType)
            EXPECT_FALSE(game::Utilities::SecureDeserializeFromPrefs<game::TimedIdList>(r.key, r.phrase));
        else
            EXPECT_EQ(game::Utilities::SecureDeserializeFromPrefs<int32_t>(r.key, r.phrase), 0);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Error occurred when deserializing features."));
    }
    // a key never written: the default, no warning
    engine::LogCapture log;
    EXPECT_EQ(game::Utilities::SecureDeserializeFromPrefs<int32_t>("NeverWritten", "pwd"), 0);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u);
}

}  // namespace
